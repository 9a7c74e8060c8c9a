#pragma once

#include "platform/core/Component.h"

namespace rv::race {

/// A numbered checkpoint: its object's name is its number, 1 to N in driving order. It records the
/// last checkpoint each racer passed, sets the player car's wrong-way flag on every entry and, with
/// `Crossed`, arms the finish line for the next lap of the car that passed it (the player's or an
/// opponent's).
///
/// A car moving through the gate (faster than 1 m/s along the gate's forward, read from the
/// Rigidbody on the car's object or a parent) is flagged when it goes against the gate's forward and
/// cleared when it goes along it. A car whose way through cannot be told (standing, as a scripted
/// entry, or sliding across the gate) is flagged on every second entry since the last zeroing: the
/// second entry is taken as a pass back through the gate, the third as forward again.
class RacerCheckPoints : public Component {
  RV_COMPONENT(RacerCheckPoints)

 public:
  /// Passing this checkpoint arms the finish line for that car's next lap count.
  bool Crossed = false;
  /// Entries of the player's car since the last zeroing (start-up or a CheckpointPassReset).
  int count = 0;

 protected:
  void Start() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  int Number() const;
};

}  // namespace rv::race
