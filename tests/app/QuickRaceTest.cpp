#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <set>
#include <string>

#include "app/Game.h"
#include "app/QuickRace.h"
#include "content/RaceScene.h"
#include "content/TrackLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/physics/CarController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "progress/ControlBindings.h"
#include "race/RaceSession.h"
#include "race/RaceStandings.h"

namespace rv::app {
namespace {

// The car every player starts with, on autopilot: it should win some levels and lose others.
constexpr int kCar = 1;
constexpr std::uint64_t kSeed = 7;
// Far longer than any level takes; a race that runs out of it is stuck.
constexpr double kLimitSeconds = 900.0;

QuickRaceResult Race(int level, std::uint64_t seed = kSeed) {
  Log::SetStderr(false);
  Game::Config config;
  config.seed = seed;
  Game game(config);
  EXPECT_EQ(game.ContentError(), "");
  QuickRaceResult r = RunQuickRace(game, level, kCar, seed, /*autopilot=*/true, 60, kLimitSeconds);
  Log::SetStderr(true);
  return r;
}

TEST(QuickRaceTest, EveryLevelIsDrivenToTheFinishByEveryCarInOrder) {
  content::DataDirectoryResult data = content::FindDataDirectory();
  ASSERT_TRUE(data.ok()) << data.error;
  std::set<int> places;
  for (int level = 1; level <= content::kTrackCount; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    content::TrackLoadResult track = content::LoadTrack(content::TrackFile(data.path, level));
    ASSERT_TRUE(track.ok()) << track.error;
    const int checkpoints = static_cast<int>(track.track.checkpoints.size());

    QuickRaceResult r = Race(level);
    ASSERT_TRUE(r.finished) << QuickRaceJson(r);
    ASSERT_EQ(r.racers.size(), 6u);
    places.insert(r.place);
    // The third counted crossing, after two whole laps of numbered checkpoints.
    EXPECT_EQ(r.racers[0].laps, 3);
    EXPECT_EQ(r.racers[0].checkpointsPassed, 2 * checkpoints);
    // Driven the right way round, the player is never told otherwise.
    EXPECT_EQ(r.wrongWayFrames, 0);
    EXPECT_EQ(r.wrongWayImageFrames, 0);
    for (const QuickRaceResult::Racer& racer : r.racers) {
      EXPECT_EQ(racer.checkpointsOutOfOrder, 0) << racer.tag;
      EXPECT_LE(racer.rolledSeconds, 2.0f) << racer.tag;
      if (racer.slot > 0) {
        // Round the whole lap at least once after leaving the grid: nobody is left behind.
        EXPECT_GE(racer.laps, 2) << racer.tag;
        EXPECT_GE(racer.checkpointsPassed, checkpoints + checkpoints / 2) << racer.tag;
      }
    }
    EXPECT_GT(r.raceTime, 0.0f);
    EXPECT_LT(r.simulatedSeconds, kLimitSeconds);
  }
  EXPECT_GT(places.size(), 1u) << "the same place on every level: the races are processions";
  EXPECT_TRUE(places.count(1) == 1) << "the autopilot never wins";
  EXPECT_FALSE(places.size() == 1 && places.count(1) == 1) << "the autopilot always wins";
}

TEST(QuickRaceTest, ARaceOfNLapsIsNLapsForThePlayerAndEveryFinisher) {
  struct Case {
    int level;
    int laps;
  };
  // The first car loses level 10, so there the opponents finish too.
  for (const Case c : {Case{1, 1}, Case{1, 5}, Case{10, 1}, Case{10, 5}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.laps) + " laps");
    Log::SetStderr(false);
    Game::Config config;
    config.seed = 1;
    Game game(config);
    QuickRaceResult r = RunQuickRace(game, c.level, kCar, 1, /*autopilot=*/true, 60, kLimitSeconds, nullptr, {},
                                     nullptr, nullptr, /*handDrive=*/false, c.laps);
    Log::SetStderr(true);
    ASSERT_TRUE(r.finished) << QuickRaceJson(r);
    EXPECT_EQ(r.laps, c.laps);
    EXPECT_NE(QuickRaceJson(r).find("\"laps\":" + std::to_string(c.laps) + ","), std::string::npos);
    // A racer counts crossings of the line, the first of them the one just after the grid.
    const int crossings = c.laps + 1;
    EXPECT_EQ(r.racers[0].laps, crossings);
    // Each lap is a whole lap of road: the shortest track is longer than 500 m.
    EXPECT_GT(r.racers[0].courseMetres, 500.0f * static_cast<float>(c.laps));
    int finishers = 0;
    for (const QuickRaceResult::Racer& racer : r.racers) {
      if (!racer.estimated) {
        EXPECT_EQ(racer.laps, crossings) << racer.tag;
        ++finishers;
      } else {
        EXPECT_LT(racer.laps, crossings) << racer.tag;
      }
    }
    if (c.level == 10 && c.laps == 5) {
      EXPECT_GT(finishers, 1) << "opponents finished as well";
    }
    // The result the race left in the game's session is what the report says.
    ASSERT_TRUE(game.session().LastResult().has_value());
    const progress::RaceResult& kept = *game.session().LastResult();
    EXPECT_EQ(kept.level, c.level);
    EXPECT_EQ(kept.laps, crossings);
    EXPECT_EQ(kept.Player().place + 1, r.place);
    for (const QuickRaceResult::Racer& racer : r.racers) {
      const progress::RaceResult::Racer& same = kept.racers[static_cast<std::size_t>(racer.slot)];
      EXPECT_EQ(same.time, racer.finishTime) << racer.tag;
      EXPECT_EQ(same.laps, racer.laps) << racer.tag;
      EXPECT_EQ(same.rescues, racer.rescues) << racer.tag;
      EXPECT_EQ(same.name, racer.name) << racer.tag;
    }
  }
}

TEST(QuickRaceTest, AfterAQuickRaceRetryRacesTheLevelAgainAndNextTheLevelItOpened) {
  Log::SetStderr(false);
  Game game(Game::Config{});
  Engine& engine = game.engine();
  auto runUntil = [&](const std::string& scene) {
    for (int frame = 0; frame < 60 * 240 && engine.scenes().GetActiveScene().name != scene; ++frame) {
      engine.Frame(1.0 / 60.0);
    }
    return engine.scenes().GetActiveScene().name;
  };
  auto click = [&](const char* button) {
    GameObject* object = engine.world().FindByName(button);
    return object != nullptr && object->GetComponent<Button>()->Click();
  };
  auto raced = [&] {
    const race::RaceSession* session = race::RaceSession::Find(engine.world());
    return session == nullptr ? std::string("no race")
                              : "level " + std::to_string(session->level) + ", car " +
                                    std::to_string(session->garagePosition) + ", " +
                                    std::to_string(session->laps) + " laps";
  };
  // One lap (two counted crossings: the grid's, then the lap's) on level 7 with the best car: a win
  // that opens level 8.
  ASSERT_TRUE(PrepareQuickRace(game, 7, 6, /*autopilot=*/true, /*handDrive=*/false, 1));
  EXPECT_EQ(raced(), "level 7, car 6, 2 laps");
  ASSERT_EQ(runUntil("Complete"), "Complete");
  ASSERT_TRUE(game.session().LastResult().has_value());
  ASSERT_TRUE(game.session().LastResult()->Won());
  ASSERT_TRUE(click("OnRetryClick"));
  ASSERT_EQ(runUntil("Gameplay7"), "Gameplay7");
  EXPECT_EQ(raced(), "level 7, car 6, 2 laps");
  engine.Frame(1.0 / 60.0);  // its start-up puts the car on the track
  ASSERT_TRUE(content::SetAutopilot(engine.world(), true));
  ASSERT_EQ(runUntil("Complete"), "Complete");
  ASSERT_TRUE(click("OnNextClick"));
  ASSERT_EQ(runUntil("Gameplay8"), "Gameplay8");
  EXPECT_EQ(raced(), "level 8, car 6, 2 laps");
  Log::SetStderr(true);
}

TEST(QuickRaceTest, TheRacingCarTakesTheKeysOfTheBindingsInForce) {
  Log::SetStderr(false);
  Game game(Game::Config{});
  progress::ControlBindings& bindings = game.session().bindings;
  bindings[progress::DriverAction::Throttle] = {{Key::I}, {}};
  ASSERT_TRUE(PrepareQuickRace(game, 1, kCar, /*autopilot=*/false));
  Engine& engine = game.engine();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(1.0 / 60.0);
    }
  };
  frames(60 * 5);  // past the countdown
  auto* standings = engine.world().FindObjectOfType<race::RaceStandings>();
  ASSERT_NE(standings, nullptr);
  auto* car = standings->VehiclePlayers[kCar - 1]->GetComponent<CarController>();
  engine.input().PressKey(Key::Up);
  frames(30);
  EXPECT_EQ(car->throttle, 0.0f) << "Up drives no more";
  engine.input().ReleaseKey(Key::Up);
  engine.input().PressKey(Key::I);
  frames(30);
  EXPECT_EQ(car->throttle, 1.0f);
  engine.input().ReleaseKey(Key::I);
  // The table changed mid-race applies at once.
  bindings = progress::ControlBindings::Defaults();
  engine.input().PressKey(Key::Up);
  frames(2);
  EXPECT_EQ(car->throttle, 1.0f);
  Log::SetStderr(true);
}

TEST(QuickRaceTest, ACarTurnedRoundMidLapIsToldItDrivesTheWrongWayWithinASecond) {
  for (int level = 1; level <= content::kTrackCount; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    Log::SetStderr(false);
    Game::Config config;
    Game game(config);
    ASSERT_TRUE(PrepareQuickRace(game, level, kCar, /*autopilot=*/true));
    Engine& engine = game.engine();
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        engine.Frame(1.0 / 60.0);
      }
    };
    // Well into the first lap, with the countdown long over.
    frames(60 * 25);
    auto* standings = engine.world().FindObjectOfType<race::RaceStandings>();
    ASSERT_NE(standings, nullptr);
    GameObject* warning = standings->WrongwayIndicator.Get();
    ASSERT_NE(warning, nullptr);
    ASSERT_FALSE(warning->ActiveInHierarchy());
    ASSERT_TRUE(content::SetAutopilot(engine.world(), false));
    GameObject* car = standings->VehiclePlayers[kCar - 1].Get();
    auto* body = car->GetComponent<Rigidbody>();
    const glm::quat turned =
        glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)) * car->transform().Rotation();
    body->PlaceAtRest(car->transform().Position(), turned);
    engine.input().PressKey(Key::Up);
    int shownAfter = -1;
    for (int frame = 1; frame <= 60 && shownAfter < 0; ++frame) {
      frames(1);
      if (warning->ActiveInHierarchy()) {
        shownAfter = frame;
      }
    }
    engine.input().ReleaseKey(Key::Up);
    EXPECT_GT(shownAfter, 0) << "no warning a second after turning round";
    Log::SetStderr(true);
  }
}

TEST(QuickRaceTest, TheKeyboardDriverModelRacesLikeTheAutopilotWithTheSameCar) {
  // Arrow keys only, on what it saw 0.15 s before: on the first levels it finishes without help, in
  // about the autopilot's time, every key press going through the player's own input.
  for (int level : {1, 3}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Log::SetStderr(false);
    Game::Config config;
    config.seed = kSeed;
    Game hand(config);
    const QuickRaceResult byHand = RunQuickRace(hand, level, kCar, kSeed, /*autopilot=*/false, 60, kLimitSeconds,
                                                nullptr, {}, nullptr, nullptr, /*handDrive=*/true);
    Log::SetStderr(true);
    const QuickRaceResult autopilot = Race(level);
    ASSERT_TRUE(byHand.finished) << QuickRaceJson(byHand);
    ASSERT_FALSE(byHand.racers.empty());
    EXPECT_EQ(byHand.racers[0].rescues, 0);
    EXPECT_EQ(byHand.wrongWayFrames, 0);
    EXPECT_NEAR(byHand.raceTime / autopilot.raceTime, 1.0, 0.15);
  }
}

TEST(QuickRaceTest, TheSameSeedGivesTheSameRace) {
  QuickRaceResult a = Race(4);
  QuickRaceResult b = Race(4);
  a.wallSeconds = b.wallSeconds = 0.0;  // the only thing allowed to differ
  EXPECT_EQ(QuickRaceJson(a), QuickRaceJson(b));
}

}  // namespace
}  // namespace rv::app
