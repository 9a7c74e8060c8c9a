/*
 * Pins down the texts, types and defaults of the saved progress keys, and the arithmetic on the
 * counters stored under them. Typed keys write through PlayerPrefs into a store owned by the
 * fixture, which the tests also read directly by text. The catalogue is checked from both sides:
 * against a written-out list, and against the keys that the constants and builders produce. The
 * last tests cover sums that would overflow and stored values outside their range.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "progress/ProgressKeys.h"

namespace rv::progress {
namespace {

using Type = PreferenceStore::Entry::Type;

// PlayerPrefs holds only a pointer to the store. Each test gets a store of its own, and TearDown
// detaches it before the fixture, and the store with it, is destroyed.
class ProgressKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerPrefs::SetStore(&store_); }
  void TearDown() override { PlayerPrefs::SetStore(nullptr); }

  PreferenceStore store_{""};
};

// Saved data is looked up by these exact texts, so a changed spelling would make existing progress
// read as missing. An empty car id stands for DefaultCar, and ColorKeys returns its keys in the
// order R, G, B. Only names are built here, so no store is attached.
TEST(ProgressKeyTextTest, KeysHaveTheTextsSavedDataUses) {
  struct Case {
    std::string built;
    const char* expected;
  };
  const Case cases[] = {
      {CarKey(1).Name(), "car1"},
      {CarKey(6).Name(), "car6"},
      {CarKey(10).Name(), "car10"},
      {LevelUnlockedKey(2).Name(), "Level2Unlocked"},
      {LevelUnlockedKey(10).Name(), "Level10Unlocked"},
      {DisplayLevelUnlockedTagKey(9).Name(), "displayLevel9UnlockedTag"},
      {PlayerTimerTrackKey(4).Name(), "player_timer_track4"},
      {ColorKey("", ColorChannel::R).Name(), "DefaultCar_Color_R"},
      {ColorKey("Car3", ColorChannel::G).Name(), "Car3_Color_G"},
      {ColorKey("Car3", ColorChannel::B).Name(), "Car3_Color_B"},
      {ColorKeys("")[1].Name(), "DefaultCar_Color_G"},
      {ColorKeys("Car3")[0].Name(), "Car3_Color_R"},
      {ColorKeys("Car3")[2].Name(), "Car3_Color_B"},
      // Spellings that look like slips but are what saved data holds.
      {kLevelNumber.Name(), "LevelNumer"},
      {kPlayerPosition.Name(), "plrPosition"},
      {kSoundOff.Name(), "sounds"},
      {kBonusSeeded.Name(), "firstbonus"},
      {kBonusTaken.Name(), "bonustaken"},
      {kPolicyAccepted.Name(), "policy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.built, c.expected);
  }
}

TEST_F(ProgressKeysTest, TypedKeysReadAndWriteThroughPlayerPrefs) {
  const IntKey car1 = CarKey(1);
  EXPECT_FALSE(car1.Exists());
  EXPECT_EQ(car1.Get(), 0);
  // A missing key gives the caller's fallback, or the type's zero value when none is passed.
  EXPECT_EQ(car1.Get(-1), -1);
  car1.Set(3);
  // Reading the store by its literal text shows that the value really lies under that key, which a
  // round trip through the same key object could not.
  EXPECT_EQ(store_.GetInt("car1"), 3);
  EXPECT_TRUE(car1.Exists());
  car1.Delete();
  EXPECT_FALSE(store_.HasKey("car1"));

  const FloatKey red = ColorKey("", ColorChannel::R);
  EXPECT_EQ(red.Get(-1.0f), -1.0f);
  red.Set(0.75f);
  EXPECT_EQ(store_.GetFloat("DefaultCar_Color_R"), 0.75f);
  EXPECT_EQ(red.Get(), 0.75f);

  EXPECT_EQ(kDailyBonus.Get(), "");
  kDailyBonus.Set("3/14/2023 3:50:00 PM");
  EXPECT_EQ(store_.GetString("DailyBonus"), "3/14/2023 3:50:00 PM");
  // The fallback is ignored once a value is stored.
  EXPECT_EQ(kDailyBonus.Get("x"), "3/14/2023 3:50:00 PM");
}

// A key whose text fits the catalogue entry: the part in braces stands for a decimal number ({n}) or
// any non-empty identifier ({carId}).
bool Matches(const std::string& pattern, const std::string& key) {
  size_t open = pattern.find('{');
  if (open == std::string::npos) {
    return pattern == key;
  }
  // Only the first pair of braces is a placeholder, and each opening brace needs its closing one;
  // text after the pair must match literally.
  size_t close = pattern.find('}', open);
  std::string prefix = pattern.substr(0, open);
  std::string suffix = pattern.substr(close + 1);
  // The length check comes first: it keeps the suffix offset from going below zero and demands at
  // least one character for the placeholder. "car" against "car{n}" has 3 characters, not more
  // than 3 + 0, and fails.
  if (key.size() <= prefix.size() + suffix.size() || key.compare(0, prefix.size(), prefix) != 0 ||
      key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  std::string middle = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
  // Only {n} restricts the middle part to digits. "Car3_Color_R" fits "{carId}_Color_R" with
  // "Car3" in the middle, while "CarColor_R" does not, lacking the underscore before Color.
  return pattern.compare(open, close - open + 1, "{n}") != 0 ||
         middle.find_first_not_of("0123456789") == std::string::npos;
}

TEST(ProgressCatalogueTest, HoldsEverySavedKeyWithItsTypeAndDefault) {
  using Default = std::variant<int, float, std::string>;
  struct Expected {
    const char* key;
    Type type;
    // Variants are equal only if they hold the same alternative, so an int 0 where a float 0
    // belongs fails too.
    Default def;
  };
  const Expected expected[] = {
      {"Coins", Type::Int, 0},
      {"SelectedPlayerCar", Type::Int, 0},
      {"car{n}", Type::Int, 0},
      {"Level{n}Unlocked", Type::Int, 0},
      {"LevelNumer", Type::Int, 0},
      {"plrPosition", Type::Int, 0},
      {"displayLevel{n}UnlockedTag", Type::Int, 0},
      {"player_timer_track{n}", Type::Float, 0.0f},
      {"{carId}_Color_R", Type::Float, 0.0f},
      {"{carId}_Color_G", Type::Float, 0.0f},
      {"{carId}_Color_B", Type::Float, 0.0f},
      {"CarColor_R", Type::Float, 0.0f},
      {"CarColor_G", Type::Float, 0.0f},
      {"CarColor_B", Type::Float, 0.0f},
      {"sounds", Type::Int, 0},
      {"DailyBonus", Type::String, std::string()},
      {"firstbonus", Type::Int, 0},
      {"BonusDay", Type::Int, 0},
      {"bonustaken", Type::Int, 0},
      {"policy", Type::Int, 0},
      {"watched", Type::Int, 0},
  };
  const auto& catalogue = Catalogue();
  // Equal sizes, together with each listed key being found exactly once below, leave no room for
  // extra or repeated entries.
  ASSERT_EQ(catalogue.size(), std::size(expected));
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.key);
    int found = 0;
    for (const KeyInfo& info : catalogue) {
      if (info.key != e.key) {
        continue;
      }
      ++found;
      EXPECT_EQ(info.type, e.type);
      EXPECT_EQ(info.defaultAsRead, e.def);
      EXPECT_FALSE(info.meaning.empty());
    }
    EXPECT_EQ(found, 1);
  }
}

// Works from the code towards the catalogue. Each sample key must fit exactly one pattern, and the
// fitted patterns together must make up the whole catalogue. A new constant or builder therefore
// needs a sample here as well as its catalogue entry.
TEST(ProgressCatalogueTest, EveryConstantAndBuilderHasItsEntryOfTheSameType) {
  struct Key {
    std::string name;
    Type type;
  };
  const Key keys[] = {
      {kCoins.Name(), Type::Int},
      {kSelectedPlayerCar.Name(), Type::Int},
      {kLevelNumber.Name(), Type::Int},
      {kPlayerPosition.Name(), Type::Int},
      {kSoundOff.Name(), Type::Int},
      {kDailyBonus.Name(), Type::String},
      {kBonusSeeded.Name(), Type::Int},
      {kBonusDay.Name(), Type::Int},
      {kBonusTaken.Name(), Type::Int},
      {kPolicyAccepted.Name(), Type::Int},
      {kWatched.Name(), Type::Int},
      {kCarColorR.Name(), Type::Float},
      {kCarColorG.Name(), Type::Float},
      {kCarColorB.Name(), Type::Float},
      {CarKey(kLastCarKey).Name(), Type::Int},
      {LevelUnlockedKey(kLastLevel).Name(), Type::Int},
      {DisplayLevelUnlockedTagKey(kFirstLockedLevel).Name(), Type::Int},
      {PlayerTimerTrackKey(kFirstTimerTrack).Name(), Type::Float},
      {ColorKey("", ColorChannel::R).Name(), Type::Float},
      {ColorKey("Car2", ColorChannel::G).Name(), Type::Float},
      {ColorKey("Car2", ColorChannel::B).Name(), Type::Float},
  };
  // Holds patterns rather than sample keys, so two samples that fit the same pattern count once.
  std::set<std::string> matched;
  for (const Key& key : keys) {
    SCOPED_TRACE(key.name);
    // The pointers are used after the loop, which relies on Catalogue() handing out a list that
    // outlives the call.
    std::vector<const KeyInfo*> hits;
    for (const KeyInfo& info : Catalogue()) {
      if (Matches(info.key, key.name)) {
        hits.push_back(&info);
      }
    }
    // Must stop the test when nothing matched, since hits[0] is read next. Two hits would mean
    // that the patterns overlap.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->type, key.type);
    matched.insert(hits[0]->key);
  }
  // And nothing is catalogued that no constant or builder produces.
  EXPECT_EQ(matched.size(), Catalogue().size());
}

// Signed overflow is undefined in C++, so the sum has to be limited without first overflowing an
// int. 2147483600 + 100 would pass the maximum by 53 and gives the maximum, while the largest plus
// the smallest int fits and gives exactly -1.
TEST(SaturatingAddTest, StopsAtTheEndsOfTheIntRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    int a, b, sum;
  };
  const Case cases[] = {
      {2, 3, 5},          {kMax - 50, 100, kMax}, {kMax, 1, kMax}, {kMax, kMax, kMax},      {kMin, -1, kMin},
      {kMin, kMin, kMin}, {kMax, kMin, -1},       {-5, 3, -2},     {2147483600, 100, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
  }
}

TEST_F(ProgressKeysTest, CountersOutsideTheirRangeReadAsTheNearestUsableValueWithOneWarning) {
  constexpr int kMax = std::numeric_limits<int>::max();
  LogCapture log;
  // Written through the raw key, which accepts any int; the range is applied by CoinBalance and
  // AddCoins.
  kCoins.Set(-20);
  EXPECT_EQ(CoinBalance(), 0);
  // The repeated read must give the same 0 without a second warning.
  EXPECT_EQ(CoinBalance(), 0);
  EXPECT_EQ(AddCoins(-10), 0) << "a balance never goes below 0";
  // AddCoins stores the limited result, so the bad -20 is gone from the store.
  EXPECT_EQ(kCoins.Get(), 0);
  EXPECT_EQ(AddCoins(kMax), kMax);
  EXPECT_EQ(AddCoins(1), kMax);
  EXPECT_EQ(AddCoins(-kMax), 0);
  // Days run from 0 to 6, so 7 is the first value out of range and reads as 0.
  kBonusDay.Set(7);
  EXPECT_EQ(BonusDayOfCycle(), 0);
  EXPECT_EQ(BonusDayOfCycle(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "one for the coins, one for the day";
  // A good value in between arms the warning again, so the next 7 brings the count from 2 to 3.
  kBonusDay.Set(6);
  EXPECT_EQ(BonusDayOfCycle(), 6);
  kBonusDay.Set(7);
  EXPECT_EQ(BonusDayOfCycle(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 3) << "a bad value after a good one is told again";
}

}  // namespace
}  // namespace rv::progress
