#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/RaceScene.h"
#include "content/TrackLayout.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "progress/ProgressKeys.h"
#include "race/RaceStandings.h"

namespace rv::content {
namespace {

class RaceSceneTest : public ::testing::Test {
 protected:
  RaceSceneTest() : store_("") {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store_);
  }
  ~RaceSceneTest() override {
    engine_.world().Clear();
    PlayerPrefs::SetStore(nullptr);
    Log::SetStderr(true);
  }

  void Load(const TrackLayout& track) {
    engine_.scenes().Register("Gameplay1", [track](World& w) { BuildRaceScene(w, track); });
    ASSERT_TRUE(engine_.LoadSceneNow("Gameplay1"));
    engine_.Frame(1.0 / 60.0);
  }
  bool Active(const std::string& name) {
    GameObject* o = engine_.world().FindByNameIncludingInactive(name);
    return o != nullptr && o->ActiveInHierarchy();
  }

  PreferenceStore store_;
  LogCapture log_;
  Engine engine_;
};

TEST_F(RaceSceneTest, OnlyTheChosenGarageCarRacesAndANonsenseChoiceRacesTheFirst) {
  struct Case {
    std::optional<int> selected;
    int racing;  // garage position that must be the only active player car
    bool warned;
  };
  const Case cases[] = {{1, 1, false},           {3, 3, false}, {6, 6, false},
                        {std::nullopt, 1, true}, {0, 1, true},  {7, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected ? std::to_string(*c.selected) : "absent");
    engine_.world().Clear();
    engine_.scenes() = SceneManager();
    log_.Clear();
    if (c.selected) {
      progress::kSelectedPlayerCar.Set(*c.selected);
    } else {
      progress::kSelectedPlayerCar.Delete();
    }
    Load(TestTrack());
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(Active("VehiclePlayers[" + std::to_string(k - 1) + "]"), k == c.racing) << "garage car " << k;
    }
    EXPECT_EQ(log_.Count(LogLevel::Warning) > 0, c.warned);
  }
}

TEST_F(RaceSceneTest, StartsRunningWithTheClockHeldAndTheControlsHidden) {
  progress::kSelectedPlayerCar.Set(2);
  Load(TestTrack());
  // The clock froze time at its start and the control-mode switch, starting after it, released it.
  EXPECT_EQ(engine_.time().timeScale, 1.0f);
  EXPECT_FALSE(Active("controlsCanvas"));
  EXPECT_FALSE(Active("PausePanel"));
  EXPECT_EQ(log_.Count(LogLevel::Error), 0) << (log_.Lines().empty() ? "" : log_.Lines().back().text);
}

TEST_F(RaceSceneTest, AnyTrackLayoutBuildsTheSameRace) {
  TrackLayout small;
  small.checkpoints = {{{0, 0, 50}, false}, {{-50, 0, 0}, true}, {{0, 0, -50}, false}};
  small.grid = {{0, 0, -5}, {2, 0, -10}, {-2, 0, -15}, {2, 0, -20}, {-2, 0, -25}, {2, 0, -30}};
  small.markers = {{-20, 0, 30}};
  progress::kSelectedPlayerCar.Set(1);
  Load(small);
  auto* standings = engine_.world().FindObjectOfType<race::RaceStandings>();
  ASSERT_NE(standings, nullptr);
  ASSERT_EQ(standings->RaceCheckpoints.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(standings->RaceCheckpoints[i]->Name(), std::to_string(i + 1));
  }
  EXPECT_TRUE(Active("CheckPoints[0]"));
  EXPECT_EQ(engine_.world().FindByNameIncludingInactive("CheckPoints[1]"), nullptr);
  EXPECT_EQ(log_.Count(LogLevel::Error), 0) << (log_.Lines().empty() ? "" : log_.Lines().back().text);
}

}  // namespace
}  // namespace rv::content
