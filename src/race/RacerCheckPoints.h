#pragma once

#include "platform/core/Component.h"

namespace rv::race {

/// A numbered checkpoint: its object's name is its number, 1 to N in driving order. It records the
/// last checkpoint each racer passed, flips the player car's wrong-way flag on every entry (a car
/// that drives back through the checkpoint it just passed is flagged, and no longer once it passes
/// forward again) and, with `Crossed`, arms the finish line for the player's next lap.
class RacerCheckPoints : public Component {
  RV_COMPONENT(RacerCheckPoints)

 public:
  /// Passing this checkpoint arms the finish line for the player's next lap count.
  bool Crossed = false;
  /// Entries of the player's car since the last zeroing (start-up or a ResetChecks).
  int count = 0;

 protected:
  void Start() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  int Number() const;
};

}  // namespace rv::race
