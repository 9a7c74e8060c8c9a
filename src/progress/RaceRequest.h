#pragma once

namespace rv::progress {

/// What a screen asks the race scene for, handed to the scene load through the game's session (the
/// level screen, the garage, the quick race, RETRY, NEXT and a replay all make one). The level names
/// the track as well: level N races data/tracks/levelN.json.
struct RaceRequest {
  /// 1 to 10.
  int level = 1;
  /// The garage position of the car that races, 1 to 6; 0 races the one saved as "SelectedPlayerCar".
  int garagePosition = 0;
  /// Counted crossings of the finish line that end a racer's race; 0 races the level's own number.
  int laps = 0;

  /// The laps every level races: the one place the number is written.
  static constexpr int kLevelLaps = 3;
  /// The fewest and most counted crossings a race may be asked for (the command line's 1 to 9 laps
  /// round the track are 2 to 10 crossings).
  static constexpr int kFewestLaps = 1;
  static constexpr int kMostLaps = 10;
};

}  // namespace rv::progress
