#pragma once

#include "platform/core/Component.h"

namespace rv {

/// The race positioning package's per-car lap count and finish. The tracker counts a lap when the
/// car enters the finish gate while armed (armed at the start and again by an arming checkpoint gate),
/// and reports the car finished, with its place at that moment, on the crossing that reaches `lastLap`.
class RaceLap : public Component {
  RV_COMPONENT(RaceLap)

 public:
  /// The counted crossing that finishes the race (scene setting); 0, as long as no scene set it, finishes
  /// nothing.
  int lastLap = 0;

  int Laps() const { return laps_; }
  bool IsFinished() const { return finished_; }
  /// 0-based place at the moment the car finished (0 for first); -1 before.
  int FinishingPosition() const { return finishingPosition_; }

  // --- written by the tracker (and by tests that run without one) ---
  void SetLaps(int laps) { laps_ = laps; }
  void MarkFinished(int position) {
    finished_ = true;
    finishingPosition_ = position;
  }

 private:
  int laps_ = 0;
  bool finished_ = false;
  int finishingPosition_ = -1;
};

}  // namespace rv
