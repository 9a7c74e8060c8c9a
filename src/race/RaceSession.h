#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "progress/RaceRequest.h"
#include "progress/RaceResult.h"
#include "race/RacerSlots.h"

namespace rv::race {

class RaceClock;

/// The referee of one race, made first in the race scene from its setup: it owns every racer's
/// counted laps, last numbered checkpoint, the finish line's arming, finish times, estimates and the
/// finishing order, and at the race end makes the race's one result. The race components (standings,
/// checkpoints, finish line, clock, displays) report to it and show what it holds.
///
/// Trigger entries reported during a physics step are counted once the step is over, in the order
/// they came, so nothing a component reads changes in the middle of a step; an entry outside a step
/// (a script's `trigger`) counts at once.
class RaceSession : public Component {
  RV_COMPONENT(RaceSession)

 public:
  /// The session of the race in `world`: the one its scene was built with, or, in a scene put
  /// together by hand, one made now on an object of its own.
  static RaceSession& In(World& world);
  /// The same, without making one: nullptr outside a race.
  static RaceSession* Find(World& world);

  /// Counted crossings of the finish line that end a racer's race: the setup's lap count.
  int laps = progress::RaceRequest::kLevelLaps;
  /// The race's level (0 for a track that is no level) and the player's garage position, for the result.
  int level = 0;
  int garagePosition = 1;

  struct Racer {
    int laps = 0;
    /// Number of the last numbered checkpoint passed, 0 before the first.
    int checkpoint = 0;
    /// The finish line counts this racer's next entry: at the start and after a checkpoint that arms it.
    bool armed = true;
    /// Finish time, 0 until the racer completes its last lap or the race estimates it.
    float finishTime = 0.0f;
    bool estimated = false;
    /// Race time of the last counted crossing (-1 before the first), and the fastest lap so far.
    float lapStartedAt = -1.0f;
    float bestLap = 0.0f;
    /// What it had still to drive when its time was estimated (0 for a finished racer).
    float courseLeft = 0.0f;
  };
  const Racer& Of(int slot) const;
  int LapsOf(int slot) const { return Of(slot).laps; }
  int CheckpointOf(int slot) const { return Of(slot).checkpoint; }
  bool PlayerFinished() const { return LapsOf(RacerSlots::kPlayer) >= laps; }

  /// The clock whose race time stamps the finishes (the scene's race clock registers itself).
  void SetClock(RaceClock* clock);
  RaceClock* Clock() const;
  /// The race time now: the clock's, 0 without one.
  float RaceTime() const;

  /// What the gates report: racer slot `slot` entered numbered checkpoint `number` (which arms the
  /// finish line when `armsLap`), or the finish line.
  void ReportCheckpoint(int slot, int number, bool armsLap);
  void ReportFinishLine(int slot);

  /// The player's finishing place (0 first) as the positioning package reports it: stored as
  /// "plrPosition" the first time, and kept for the result.
  void ReportPlayerPlace(int place);
  std::optional<int> PlayerPlace() const { return playerPlace_; }

  /// How far a racer has come and how far its race is, in one unit (metres along its line, or
  /// checkpoints on a track without one).
  struct Course {
    float covered = 0.0f;
    float length = 0.0f;
  };
  /// Gives every opponent that has not finished an estimated time: what it still has to drive of
  /// `courses` (by slot) at its own pace over the race so far. Each estimate is behind every finished
  /// racer and behind the estimate of the car nearer the line, so the standings keep the order of the
  /// distance left.
  void EstimateUnfinished(const std::array<Course, RacerSlots::kCount>& courses);

  /// The racers' names by slot, shown on the completion screen.
  std::array<std::string, RacerSlots::kCount> names{};

  /// Ends the race once: makes its result (places, times, laps, best laps), writes "plrPosition" and
  /// the next level's unlock, and hands it to the game's session. A second call returns the first
  /// result and changes nothing.
  const progress::RaceResult& Finish();
  /// The result, once Finish has run.
  const std::optional<progress::RaceResult>& Result() const { return result_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Entry {
    int slot;
    bool finishLine;
    int checkpoint;
    bool armsLap;
  };
  Racer& At(int slot);
  void Report(const Entry& entry);
  void Count(const Entry& entry);
  void CountPending();

  std::array<Racer, RacerSlots::kCount> racers_{};
  std::vector<Entry> pending_;
  Ref<RaceClock> clock_;
  std::optional<int> playerPlace_;
  std::optional<progress::RaceResult> result_;
  Engine* engine_ = nullptr;
  SubscriptionId stepEnded_ = 0;
};

}  // namespace rv::race
