#pragma once

#include "menus/LoadingIndicator.h"

namespace rv::menus {

/// A spinner that jumps clockwise between five positions 72 degrees apart.
class SteppingSpinner : public LoadingIndicator {
  RV_COMPONENT_NAMED(SteppingSpinner, "simplerotate")

 public:
  static constexpr float kStepDegrees = 72.0f;

  /// Steps per second.
  float rotateSpeed = 200.0f;
  /// Steps so far, whole and part.
  float currentvalue = 0.0f;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace rv::menus
