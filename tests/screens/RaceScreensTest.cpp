#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Picture.h"
#include "app/Game.h"
#include "app/ScriptRunner.h"
#include "platform/core/Log.h"

namespace rv::app {
namespace {

using test::Load;
using test::Picture;

bool Near(glm::vec3 c, glm::vec3 want, float tolerance) {
  return glm::all(glm::lessThanEqual(glm::abs(c - want), glm::vec3(tolerance)));
}

bool Bright(glm::vec3 c) {
  return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f;
}

// Runs the race script in the test's working folder (the build tree), where its pictures stay.
void TakeRaceScreenshots() {
  Log::SetStderr(false);
  const char* source = std::getenv("RUSHVALE_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "RUSHVALE_SOURCE_DIR names the source tree";
  // Only this test's own pictures go: the layout test writes into the same folder at the same time.
  std::filesystem::create_directories("screenshots");
  for (const auto& entry : std::filesystem::directory_iterator("screenshots")) {
    if (entry.path().filename().string().rfind("race-", 0) == 0) {
      std::filesystem::remove(entry.path());
    }
  }
  Game::Config config;  // progress in memory; the real scenes and tracks
  Game game(config);
  ASSERT_EQ(game.ContentError(), "");
  ASSERT_TRUE(game.Start());
  LogCapture log;
  std::ostringstream out;
  ScriptRunner runner(game, log, out, 60);
  ASSERT_EQ(runner.RunFile(std::string(source) + "/tests/screens/race.rvs"), 0) << runner.Error();
}

Picture Shot(const char* name) {
  Picture p = Load(std::string("screenshots/") + name);
  EXPECT_EQ(p.width, 1280) << name;
  EXPECT_EQ(p.height, 720) << name;
  return p;
}

// The minimap's viewport, top right (pixels from the top-left corner), and the colour of its road.
// It stands under the small banner's room (the banner is 320 x 50 in the top right corner).
constexpr int kMapX0 = 1064, kMapY0 = 72, kMapX1 = 1264, kMapY1 = 272;
constexpr glm::vec3 kMapRoad{0.96f, 0.84f, 0.3f};

// The count: the scene, the figure and the red lamp.
void CheckCountdown() {
  SCOPED_TRACE("countdown");
  const Picture p = Shot("race-countdown.png");
  ASSERT_FALSE(p.rgb.empty());
  EXPECT_GT(p.Colours(), 200) << "a drawn scene, not a blank frame";
  // The red lamp of the start light, just over the count; the yellow and green ones are dark.
  EXPECT_GT(p.Share(560, 226, 588, 254, [](glm::vec3 c) { return c.r > 0.8f && c.g < 0.3f && c.b < 0.3f; }),
            0.5f);
  EXPECT_LT(p.Share(626, 226, 654, 254, [](glm::vec3 c) { return c.r > 0.8f && c.g > 0.8f && c.b < 0.3f; }),
            0.05f);
  // The count itself, big white figures in the middle.
  EXPECT_GT(p.Share(560, 220, 720, 420, Bright), 0.05f);
  // The clock's plate, with its figures.
  EXPECT_GT(p.Share(530, 20, 750, 70, Bright), 0.03f);
}

// Mid-race: the whole race screen and the minimap.
void CheckMidRace() {
  SCOPED_TRACE("mid-race");
  const Picture p = Shot("race-midrace.png");
  ASSERT_FALSE(p.rgb.empty());
  EXPECT_GT(p.Colours(), 200);
  // The standings board with the player's row in green.
  EXPECT_GT(p.Share(20, 90, 260, 280, Bright), 0.02f);
  EXPECT_GT(p.Share(20, 90, 260, 280, [](glm::vec3 c) { return c.g > 0.8f && c.r < 0.3f && c.b < 0.3f; }),
            0.005f);
  // The clock, the lap and the place plates.
  EXPECT_GT(p.Share(530, 20, 750, 70, Bright), 0.03f);
  EXPECT_GT(p.Share(1070, 292, 1260, 334, Bright), 0.03f);
  EXPECT_GT(p.Share(1070, 348, 1260, 414, Bright), 0.03f);
  // The small banner the race asks for, top right, above the map.
  EXPECT_GT(p.Share(964, 4, 1276, 46, [](glm::vec3 c) { return c.b > 0.3f && c.r < 0.25f; }), 0.5f);
  // The map camera's own viewport shows the road in the map's colour.
  EXPECT_GT(p.Share(kMapX0, kMapY0, kMapX1, kMapY1, [](glm::vec3 c) { return Near(c, kMapRoad, 0.08f); }),
            0.03f);
  EXPECT_LT(p.Share(0, 300, 1000, 700, [](glm::vec3 c) { return Near(c, kMapRoad, 0.04f); }), 0.01f)
      << "the map's road stays out of the chase camera's view";
  // The driving controls of the touch-button mode, bottom corners.
  EXPECT_GT(p.Share(28, 560, 306, 692, [](glm::vec3 c) { return c.r > 0.45f; }), 0.1f);
}

// Paused: the race dimmed behind the menu.
void CheckPaused() {
  SCOPED_TRACE("paused");
  const Picture paused = Shot("race-paused.png");
  const Picture racing = Shot("race-midrace.png");
  ASSERT_FALSE(paused.rgb.empty());
  ASSERT_FALSE(racing.rgb.empty());
  // Beside the card the race shows through, darker.
  EXPECT_LT(paused.MeanBrightness(300, 560, 980, 700), racing.MeanBrightness(300, 560, 980, 700) * 0.7f);
  // RESUME, SETTINGS, RESTART and HOME: blue buttons with white captions, one under the other.
  for (int y : {244, 324, 404, 484}) {
    SCOPED_TRACE(y);
    EXPECT_GT(paused.Share(490, y - 25, 790, y + 25, [](glm::vec3 c) { return c.b > 0.7f && c.r < 0.3f; }),
              0.4f);
    EXPECT_GT(paused.Share(560, y - 15, 720, y + 15, Bright), 0.05f);
  }
  // Under them, the keys that drive: pale blue lines of text on the card.
  EXPECT_GT(paused.Share(440, 522, 840, 606, [](glm::vec3 c) { return c.r > 0.7f && c.b > 0.85f; }), 0.03f);
}

// Pausing first shows the interstitial, over the whole screen: the ad's label, and none of the menu.
void CheckPausedAd() {
  SCOPED_TRACE("paused, the interstitial");
  const Picture ad = Shot("race-paused-ad.png");
  ASSERT_FALSE(ad.rgb.empty());
  EXPECT_GT(ad.Share(20, 20, 160, 52, [](glm::vec3 c) { return c.r > 0.8f && c.g > 0.6f && c.b < 0.4f; }),
            0.05f)
      << "the TEST AD label";
  EXPECT_LT(ad.Share(490, 295, 790, 345, [](glm::vec3 c) { return c.b > 0.7f && c.r < 0.3f; }), 0.05f)
      << "the pause menu's buttons are covered";
}

// Half way through the level loading screen: the level, its track's name, the bar half filled and
// the percentage, as the player sees them.
TEST(RaceScreensTest, TheLevelLoadingScreenHalfWayShowsTheTrackTheBarAndThePercentage) {
  Log::SetStderr(false);
  std::filesystem::create_directories("screenshots");
  Game::Config config;
  Game game(config);
  ASSERT_EQ(game.ContentError(), "");
  ASSERT_TRUE(game.Start());
  LogCapture log;
  std::ostringstream out;
  ScriptRunner runner(game, log, out, 60);
  ASSERT_EQ(runner.RunText("prefs set LevelNumer int 3\nscene loadingScene\nwait 0.75\n"
                           "expect text LevelTrackName \"Quarry Run\"\n"
                           "screenshot screenshots/level-loading-half.png\n",
                           "loading"),
            0)
      << runner.Error();
  const Picture p = Load("screenshots/level-loading-half.png");
  ASSERT_EQ(p.width, 1280);
  auto orange = [](glm::vec3 c) { return c.r > 0.8f && c.g > 0.45f && c.g < 0.8f && c.b < 0.35f; };
  // The bar (520 x 26 around the middle, 40 below it): its left half filled, its right half not yet.
  EXPECT_GT(p.Share(400, 390, 500, 410, orange), 0.8f);
  EXPECT_LT(p.Share(780, 390, 880, 410, orange), 0.05f);
  // The track's name in orange above it, the level in white over that, the percentage below.
  EXPECT_GT(p.Share(440, 290, 840, 330, orange), 0.05f);
  EXPECT_GT(p.Share(440, 210, 840, 270, Bright), 0.05f);
  EXPECT_GT(p.Share(560, 440, 720, 480, Bright), 0.05f);
}

// One test, not three: the pictures come from one run of the script, and separate test processes
// running side by side would each write over the others' pictures.
TEST(RaceScreensTest, CountdownMidRaceAndPauseShowWhatThePlayerNeeds) {
  TakeRaceScreenshots();
  if (HasFatalFailure()) {
    return;
  }
  CheckCountdown();
  CheckMidRace();
  CheckPausedAd();
  CheckPaused();
}

}  // namespace
}  // namespace rv::app
