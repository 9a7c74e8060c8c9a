#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/Game.h"
#include "app/QuickRace.h"
#include "content/TrackLoader.h"
#include "platform/core/Log.h"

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
    for (const QuickRaceResult::Racer& racer : r.racers) {
      EXPECT_EQ(racer.checkpointsOutOfOrder, 0) << racer.tag;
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

TEST(QuickRaceTest, TheSameSeedGivesTheSameRace) {
  QuickRaceResult a = Race(4);
  QuickRaceResult b = Race(4);
  a.wallSeconds = b.wallSeconds = 0.0;  // the only thing allowed to differ
  EXPECT_EQ(QuickRaceJson(a), QuickRaceJson(b));
}

}  // namespace
}  // namespace rv::app
