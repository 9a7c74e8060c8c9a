#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::race {

/// Shows a set of checkpoint markers again when the player drives through it.
class CheckpointMarkerReset : public Component {
  RV_COMPONENT_NAMED(CheckpointMarkerReset, "ResetCCC")

 public:
  /// The marker objects to show again.
  std::vector<Ref<GameObject>> CheckPoints;

 protected:
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace rv::race
