#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/Game.h"

namespace rv::app {

/// What a quick race (`--race-now`) reports when it ends.
struct QuickRaceResult {
  struct Racer {
    int slot = 0;
    std::string tag;
    std::string name;
    float finishTime = 0.0f;  ///< as recorded at the third counted crossing, or as the clock estimates it
    bool estimated = false;   ///< the car had not finished when the player did
    int laps = 0;             ///< counted crossings of the finish line
    int checkpointsPassed = 0;
    int checkpointsOutOfOrder = 0;
  };

  bool finished = false;  ///< the completion screen opened before the time limit
  int level = 1;
  int car = 1;
  std::uint64_t seed = 1;
  int place = 0;  ///< 1-based finishing place of the player; 0 when the race did not finish
  float raceTime = 0.0f;
  std::vector<Racer> racers;  ///< slot order, the player first
  double simulatedSeconds = 0.0;
  double wallSeconds = 0.0;
};

/// Runs one race from the grid to the completion screen, `level` 1 to 10 with garage car `car`, at
/// 1/fps of simulated time a frame, for at most `limitSeconds` of simulated time.
QuickRaceResult RunQuickRace(Game& game, int level, int car, std::uint64_t seed, bool autopilot, int fps,
                             double limitSeconds);

/// Chooses the car and level as the level screen would and loads the race scene now.
bool PrepareQuickRace(Game& game, int level, int car, bool autopilot);

/// One line of JSON.
std::string QuickRaceJson(const QuickRaceResult& result);

}  // namespace rv::app
