#pragma once

#include <array>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace rv::race {

/// The race clock, one per race scene. It freezes game time when the race scene starts, holds for
/// 3 seconds of game time once time runs again, then counts the race time up on the race screen. The
/// race's session stamps the finishes with this clock's time and keeps them; the clock shows them in
/// its timer fields, and the completion screen reads them from the race's result.
class RaceClock : public Component {
  RV_COMPONENT_NAMED(RaceClock, "GuiManager")

 public:
  static void DescribeOperations(Ops<RaceClock>& ops);
  static void DescribeRequired(Required<RaceClock>& required);

  /// The clock display of the race screen.
  Ref<Text> UITimer;
  /// Race time in seconds: 0 until the clock runs, then the game time since it started.
  float RemainingTime = 0.0f;
  /// Hold before the clock runs, counting down from 4.
  float countDown = 4.0f;
  /// The finish times the race's session holds: the player's, and opponent slots 1 to 5 (0 while that
  /// opponent has not finished).
  float player_Timer = 0.0f;
  float enemy1_Timer = 0.0f;
  float enemy2_Timer = 0.0f;
  float enemy3_Timer = 0.0f;
  float enemy4_Timer = 0.0f;
  float enemy5_Timer = 0.0f;
  /// Finish times by racer slot; entry 0 receives the player's time at the end of the race.
  std::array<float, 6> RacerTime{};
  /// The course each racer slot had still to drive when the times were estimated (0 for a finished
  /// one), as the session holds it: metres along its racing line, or checkpoints on a track without one.
  std::array<float, 6> courseLeft{};
  /// Numbered checkpoints of a lap, for estimating an unfinished opponent's time.
  int totalCheckpoints = 0;
  /// True while the race clock runs.
  bool RacerStart = false;

  /// "mm:ss:hh" of t seconds, each part rounded down and at least two digits.
  static std::string setTimeFormatforDisplay(float t);

  /// Gives every opponent that has not finished an estimated time: the distance it still has to drive
  /// at its own pace over the race so far, along its racing line (in checkpoints on a track without
  /// one). Each estimate is behind every finished racer and behind the estimate of the car nearer the
  /// line, so the standings keep the order of the distance left.
  void VehicleAssignTime();
  /// Enters the player's time in the results.
  void AssignGamePosition();
  /// Finish time of opponent slot n (1 to 5), as the session holds it.
  float EnemyTimer(int n) const;

 protected:
  void Start() override;
  void Update() override;

 private:
  // Copies the session's finish times into the timer fields.
  void ShowTimes();
};

}  // namespace rv::race
