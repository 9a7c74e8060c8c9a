/*
 * Checks that sharing a text records it and tells subscribers with or without SDL video, while the
 * return value reports whether it reached the clipboard, which needs video. The fixture shuts
 * video down after each test, because the headless case starts by requiring that it is off.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Share.h"

namespace rv {
namespace {

class ShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderr(false);
    subscription = Share::Shared().Subscribe([this](const std::string& text) { told.push_back(text); });
  }
  void TearDown() override {
    // The callback captures this fixture, so it must leave the shared Share object before the
    // fixture is destroyed.
    Share::Shared().Withdraw(subscription);
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Log::SetStderr(true);
  }

  SubscriptionId subscription = 0;
  std::vector<std::string> told;
};

TEST_F(ShareTest, HeadlessKeepsTheTextAndStillTellsTheInterface) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  LogCapture log;
  EXPECT_FALSE(Share::Text("hey lets play https://example.org/game"));
  EXPECT_EQ(Share::LastShared(), "hey lets play https://example.org/game");
  EXPECT_EQ(told, std::vector<std::string>{"hey lets play https://example.org/game"});
  EXPECT_FALSE(log.Lines().empty());
}

TEST_F(ShareTest, PutsTheTextOnTheClipboardWhenVideoRuns) {
  // The last argument 0 keeps a video driver already chosen in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_TRUE(Share::Text("first"));
  EXPECT_TRUE(Share::Text("hey lets play https://example.org/game"));
  char* clip = SDL_GetClipboardText();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(std::string(clip), "hey lets play https://example.org/game");
  // SDL hands over a copy that the caller must free.
  SDL_free(clip);
  EXPECT_EQ(Share::LastShared(), "hey lets play https://example.org/game");
  EXPECT_EQ(told, (std::vector<std::string>{"first", "hey lets play https://example.org/game"}));
}

}  // namespace
}  // namespace rv
