/*
 * Checks the static preference calls in both states: with no store set, reads fall back to
 * defaults and writes log an error; with one set, calls pass through to it. The store pointer is
 * shared by the whole process, so its setting and clearing frame the tests.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"

namespace rv {
namespace {

class PlayerPrefsTest : public ::testing::Test {
 protected:
  // Clears the static pointer, so no test starts with a store left by another.
  void TearDown() override { PlayerPrefs::SetStore(nullptr); }
};

TEST_F(PlayerPrefsTest, WithoutAStoreReadsGiveDefaultsAndWritesLogAnError) {
  ASSERT_EQ(PlayerPrefs::Store(), nullptr);
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("car1", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetFloat("DefaultCar_Color_R", -1.0f), -1.0f);
  EXPECT_EQ(PlayerPrefs::GetString("DailyBonus", "d"), "d");
  EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));

  const std::function<void()> writes[] = {
      [] { PlayerPrefs::SetInt("Coins", 1); },  [] { PlayerPrefs::SetFloat("f", 1.0f); },
      [] { PlayerPrefs::SetString("s", "v"); }, [] { PlayerPrefs::DeleteKey("Coins"); },
      [] { PlayerPrefs::DeleteAll(); },         [] { PlayerPrefs::Save(); },
  };
  for (const auto& write : writes) {
    // A fresh capture for each write keeps the expected count at one instead of adding up.
    LogCapture log;
    write();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerPrefs: no preference store"));
  }
  EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
}

TEST_F(PlayerPrefsTest, CallsReachTheStoreSetAndStopWhenItIsCleared) {
  PreferenceStore store("");
  PlayerPrefs::SetStore(&store);
  EXPECT_EQ(PlayerPrefs::Store(), &store);

  PlayerPrefs::SetInt("Coins", 300);
  PlayerPrefs::SetFloat("DefaultCar_Color_B", 0.5f);
  PlayerPrefs::SetString("DailyBonus", "3/14/2023 3:50:00 PM");
  EXPECT_EQ(store.GetInt("Coins"), 300);
  EXPECT_EQ(store.GetFloat("DefaultCar_Color_B"), 0.5f);
  EXPECT_EQ(PlayerPrefs::GetString("DailyBonus"), "3/14/2023 3:50:00 PM");
  // Coins holds the int 300, so reading it as a float gives the caller's default of -1.
  EXPECT_EQ(PlayerPrefs::GetFloat("Coins", -1.0f), -1.0f);
  PlayerPrefs::DeleteKey("Coins");
  EXPECT_FALSE(store.HasKey("Coins"));
  PlayerPrefs::DeleteAll();
  EXPECT_TRUE(store.Entries().empty());

  PlayerPrefs::SetInt("policy", 1);
  PlayerPrefs::SetStore(nullptr);
  EXPECT_EQ(PlayerPrefs::GetInt("policy"), 0);
  LogCapture log;
  PlayerPrefs::SetInt("policy", 2);
  // The store still holds 1: the write of 2 was only logged as an error.
  EXPECT_EQ(store.GetInt("policy"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace rv
