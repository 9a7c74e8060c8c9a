/*
 * Loads race scenes into a real engine, runs one frame, and checks which garage car is active,
 * what is hidden and what was logged. A test puts the chosen car in the preference store, loads a
 * scene built from a track layout, then looks objects up by name or type. The store, log capture
 * and engine belong to the fixture, so they last for one test. The second fixture resolves a race
 * setup explicitly and compares the car that each following part of the race has settled on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "content/RaceScene.h"
#include "content/TrackLayout.h"
#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "progress/ProgressKeys.h"
#include "race/FinishPlaceRecorder.h"
#include "race/MiniMap.h"
#include "race/RaceStandings.h"
#include "race/SmoothFollow.h"
#include "race/TvCamera.h"

namespace rv::content {
namespace {

class RaceSceneTest : public ::testing::Test {
 protected:
  // The store is installed by pointer as the process-wide one, so the destructor has to take it
  // out again before the member goes away.
  RaceSceneTest() : store_("") {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store_);
  }
  ~RaceSceneTest() override {
    // Empties the world while the store and the log capture are still in place; the members are
    // destroyed only after this body has run.
    engine_.world().Clear();
    PlayerPrefs::SetStore(nullptr);
    Log::SetStderr(true);
  }

  void Load(const TrackLayout& track) {
    // The layout is captured by value, so the registered builder keeps its own copy and does not
    // depend on the caller's object.
    engine_.scenes().Register("Gameplay1", [track](World& w) { BuildRaceScene(w, track); });
    ASSERT_TRUE(engine_.LoadSceneNow("Gameplay1"));
    engine_.Frame(1.0 / 60.0);
  }
  // False for an object that does not exist as well as for one that is inactive, or that sits
  // under an inactive parent.
  bool Active(const std::string& name) {
    GameObject* o = engine_.world().FindByNameIncludingInactive(name);
    return o != nullptr && o->ActiveInHierarchy();
  }

  PreferenceStore store_;
  LogCapture log_;
  // Declared last and so destroyed first, while the log capture and the store it may still use are
  // alive.
  Engine engine_;
};

TEST_F(RaceSceneTest, OnlyTheChosenGarageCarRacesAndANonsenseChoiceRacesTheFirst) {
  struct Case {
    std::optional<int> selected;
    int racing;  // garage position that must be the only active player car
    bool warned;
  };
  // Positions run from 1 to 6. An absent choice, 0 (just below) and 7 (just above) must all fall
  // back to car 1 with a warning.
  const Case cases[] = {{1, 1, false},           {3, 3, false}, {6, 6, false},
                        {std::nullopt, 1, true}, {0, 1, true},  {7, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected ? std::to_string(*c.selected) : "absent");
    engine_.world().Clear();
    // Cases share one engine, so the scene list, the world and the log are reset to keep one case
    // from showing up in the next.
    engine_.scenes() = SceneManager();
    log_.Clear();
    if (c.selected) {
      progress::kSelectedPlayerCar.Set(*c.selected);
    } else {
      progress::kSelectedPlayerCar.Delete();
    }
    Load(TestTrack());
    for (int k = 1; k <= 6; ++k) {
      // Object names count from 0 and garage positions from 1: position 3 is "VehiclePlayers[2]".
      EXPECT_EQ(Active("VehiclePlayers[" + std::to_string(k - 1) + "]"), k == c.racing) << "garage car " << k;
    }
    // Counts warnings of every kind, so a valid choice must load without a single one.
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
  // The last line is read only if there is one, since back() on an empty list is undefined.
  EXPECT_EQ(log_.Count(LogLevel::Error), 0) << (log_.Lines().empty() ? "" : log_.Lines().back().text);
}

TEST_F(RaceSceneTest, AnyTrackLayoutBuildsTheSameRace) {
  TrackLayout small;
  // Just three checkpoints, six grid slots and one marker are filled in; the rest of the layout
  // keeps its defaults.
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
  // One marker was given, so one such object is expected, although the layout has three
  // checkpoints.
  EXPECT_EQ(engine_.world().FindByNameIncludingInactive("CheckPoints[1]"), nullptr);
  EXPECT_EQ(log_.Count(LogLevel::Error), 0) << (log_.Lines().empty() ? "" : log_.Lines().back().text);
}

// Every part of a race that follows the racing car: the standings, the finish watch, the chase and
// TV cameras, the map. They must all agree on one car.
struct Followers {
  GameObject* standings;
  GameObject* finish;
  GameObject* chase;
  GameObject* tv;
  GameObject* map;
};

class RaceSetupTest : public RaceSceneTest {
 protected:
  // Takes any builder, so a test can act right after the scene is built. The builder runs inside
  // this call, which is why tests may capture their locals by reference; it must not be loaded
  // again once they are gone.
  void LoadWith(const std::function<void(World&)>& build) {
    engine_.scenes().Register("Gameplay1", build);
    ASSERT_TRUE(engine_.LoadSceneNow("Gameplay1"));
    engine_.Frame(1.0 / 60.0);
  }
  GameObject* GarageCar(int position) {
    return engine_.world().FindByNameIncludingInactive("VehiclePlayers[" + std::to_string(position - 1) +
                                                       "]");
  }
  Followers Followed() {
    World& w = engine_.world();
    const auto* standings = w.FindObjectOfType<race::RaceStandings>(true);
    const auto* finish = w.FindObjectOfType<race::FinishPlaceRecorder>(true);
    const auto* chase = w.FindObjectOfType<race::SmoothFollow>(true);
    const auto* tv = w.FindObjectOfType<race::TvCamera>(true);
    const auto* map = w.FindObjectOfType<race::MiniMap>(true);
    if (standings == nullptr || finish == nullptr || chase == nullptr || tv == nullptr || map == nullptr) {
      ADD_FAILURE() << "a race part is missing";
      // All five pointers are null here, so the caller's comparisons fail too instead of reading a
      // missing part.
      return {};
    }
    GameObject* racing = nullptr;
    // The standings hold the whole garage, so their car is recognised by being switched on; with
    // none active the result stays null.
    for (const Ref<GameObject>& car : standings->VehiclePlayers) {
      if (car->ActiveSelf()) {
        racing = car.Get();
      }
    }
    GameObject* finishing = nullptr;
    for (const Ref<GameObject>& car : finish->Cars) {
      // The finish watch is tied to a lap script, not a car, so its car is the one whose object
      // carries that script. It stays null if the script is unset or sits on a car outside the
      // list.
      if (finish->lapscript.Get() != nullptr && &finish->lapscript->gameObject() == car.Get()) {
        finishing = car.Get();
      }
    }
    return {racing, finishing, chase->target.Get(), tv->player.Get(), map->player1.Get()};
  }
  void ExpectAllFollow(int position) {
    const Followers f = Followed();
    GameObject* car = GarageCar(position);
    EXPECT_EQ(f.standings, car) << "the standings race another car";
    EXPECT_EQ(f.finish, car) << "the finish watch reads another car";
    EXPECT_EQ(f.chase, car) << "the chase camera follows another car";
    EXPECT_EQ(f.tv, car) << "the TV camera watches another car";
    EXPECT_EQ(f.map, car) << "the map turns with another car";
  }
  int SelectionWarnings() {
    int n = 0;
    for (const LogLine& line : log_.Lines()) {
      // The comparison adds 0 or 1. Only warnings that name the preference count, so unrelated
      // ones do not disturb the total.
      n += line.level == LogLevel::Warning && line.text.find("SelectedPlayerCar") != std::string::npos;
    }
    return n;
  }
};

TEST_F(RaceSetupTest, AMissingOrNonsenseChoiceIsWarnedOnceAndEveryPartRacesTheFirstCar) {
  const TrackLayout track = TestTrack();
  for (const std::optional<int> selected :
       {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{9}}) {
    SCOPED_TRACE(selected ? std::to_string(*selected) : "absent");
    engine_.world().Clear();
    engine_.scenes() = SceneManager();
    log_.Clear();
    if (selected) {
      progress::kSelectedPlayerCar.Set(*selected);
    } else {
      progress::kSelectedPlayerCar.Delete();
    }
    LoadWith([&track](World& w) { BuildRaceScene(w, ResolveRaceSetup(track, 1)); });
    // Exactly one, although five parts need the answer: the choice is resolved once and handed on.
    EXPECT_EQ(SelectionWarnings(), 1);
    ExpectAllFollow(1);
  }
}

TEST_F(RaceSetupTest, ThePartsRaceTheSetupsCarNotTheStoresOnceTheSceneIsBuilt) {
  const TrackLayout track = TestTrack();
  progress::kSelectedPlayerCar.Set(2);
  RaceSetup setup = ResolveRaceSetup(track, 4);
  EXPECT_EQ(setup.track, &track);
  EXPECT_EQ(setup.level, 4);
  EXPECT_EQ(setup.garagePosition, 2);
  // The store changing under a built scene, before its start-up, changes nothing.
  setup.garagePosition = 5;
  LoadWith([&](World& w) {
    BuildRaceScene(w, setup);
    progress::kSelectedPlayerCar.Set(3);
  });
  ExpectAllFollow(5);
  EXPECT_EQ(SelectionWarnings(), 0);
}

TEST_F(RaceSetupTest, ASetupWithAPositionTheGarageLacksIsASceneFaultNotACrash) {
  const TrackLayout track = TestTrack();
  RaceSetup setup = ResolveRaceSetup(track, 1);
  // Set after resolving, so the fallback to car 1 cannot correct it and the scene itself has to
  // cope.
  setup.garagePosition = 9;
  LoadWith([&](World& w) { BuildRaceScene(w, setup); });
  EXPECT_TRUE(
      log_.Contains(LogLevel::Error,
                    "Start of RaceManger on 'RaceManger' failed: RaceManger: VehiclePlayers has 6 cars, "
                    "none for garage position 9"));
  for (int k = 1; k <= 6; ++k) {
    EXPECT_FALSE(GarageCar(k)->ActiveSelf()) << "garage car " << k;
  }
}

TEST_F(RaceSetupTest, TheFinishLineKeepsThePlayersTimeUnderTheSetupsLevel) {
  const TrackLayout track = TestTrack();
  progress::kSelectedPlayerCar.Set(1);
  // The only scene, at build position 0: the level comes from the setup, not from where the scene stands.
  LoadWith([&track](World& w) { BuildRaceScene(w, ResolveRaceSetup(track, 2)); });
  GameObject* finish = engine_.world().FindByName("FinishLiner");
  ASSERT_NE(finish, nullptr);
  // Raises the finish trigger by hand with car 1's collider, so no lap has to be driven.
  engine_.world().RaiseTriggerEnter(*finish->GetComponent<Collider>(),
                                    *GarageCar(1)->GetComponent<Collider>());
  // Looks at all timer tracks, so a time filed under a wrong level, such as 1 for the scene's
  // place, fails as surely as a missing one.
  for (int timerTrack = 1; timerTrack <= progress::kLastTimerTrack; ++timerTrack) {
    EXPECT_EQ(progress::PlayerTimerTrackKey(timerTrack).Exists(), timerTrack == 2)
        << "timer track " << timerTrack;
  }
}

}  // namespace
}  // namespace rv::content
