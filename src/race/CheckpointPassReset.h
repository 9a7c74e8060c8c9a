#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "race/RacerCheckPoints.h"

namespace rv::race {

// The field below bears the class's name, so the list type is named out here.
using RacerCheckPointsList = std::vector<Ref<RacerCheckPoints>>;

/// Zeroes the pass counters of a set of numbered checkpoints when the player drives through it, so
/// that the next entry into one of them counts as a forward pass again.
class CheckpointPassReset : public Component {
  RV_COMPONENT_NAMED(CheckpointPassReset, "ResetChecks")

 public:
  RacerCheckPointsList RacerCheckPoints;

 protected:
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace rv::race
