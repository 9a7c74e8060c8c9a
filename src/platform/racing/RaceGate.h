#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv {

class RaceTracker;

/// The race positioning package's trigger reaction: placed on a numbered checkpoint's trigger or on
/// the finish line's, beside the game's own trigger components. It tells the race's RaceTracker
/// which registered car went through; colliders of cars the tracker does not know are ignored.
///
/// A checkpoint gate records the car's last checkpoint and, with `armsLap`, arms the car. The finish
/// gate counts a lap only for an armed car (cars start armed) and disarms it; the counted crossing
/// that reaches the car's RaceLap::lastLap finishes it, with its place at that moment, before the
/// components after this one on the trigger and every Update of the frame run. Put the gate before
/// the game's own trigger component on the object if that component reads the result in its own
/// trigger call.
class RaceGate : public Component {
  RV_COMPONENT(RaceGate)

 public:
  enum class Kind { Checkpoint, Finish };

  Kind kind = Kind::Checkpoint;
  /// Checkpoint number, 1 to N in driving order (a checkpoint gate only).
  int number = 0;
  /// Passing this checkpoint arms the car, so that its next finish crossing counts a lap.
  bool armsLap = false;
  /// The race's tracker; found in the scene on first use when unset.
  Ref<RaceTracker> tracker;

 protected:
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace rv
