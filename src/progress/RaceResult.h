#pragma once

#include <array>
#include <string>

namespace rv::progress {

/// What a finished race leaves, made once when it ends: every racer's place, time and laps. The
/// completion screen, the quick race's report, the recording and the ghost read it; nothing reads
/// the race's components once it exists.
struct RaceResult {
  struct Racer {
    std::string name;
    /// 0-based finishing place; the player's comes from the positioning package, the others' from
    /// their times (finishers first, then the estimated ones).
    int place = 0;
    /// Finish time in seconds: as recorded at the racer's last counted crossing, or, for a car that
    /// had not finished when the player did, as the race estimates it.
    float time = 0.0f;
    bool estimated = false;
    /// Counted crossings of the finish line.
    int laps = 0;
    /// The racer's fastest lap (one counted crossing to the next) in seconds; 0 with none.
    float bestLap = 0.0f;
    /// Times the car was put back on the road.
    int rescues = 0;
  };

  /// 1 to 10; 0 for a race on a track that is no level.
  int level = 0;
  /// Counted crossings that finished the race.
  int laps = 0;
  /// The garage position the player raced.
  int garagePosition = 1;
  /// Racer slot order: 0 the player, 1 to 5 the opponents.
  std::array<Racer, 6> racers{};
  /// The level this race opened (it was locked before and the player won), 0 for none.
  int unlockedLevel = 0;

  const Racer& Player() const { return racers[0]; }
  bool Won() const { return racers[0].place == 0; }
};

}  // namespace rv::progress
