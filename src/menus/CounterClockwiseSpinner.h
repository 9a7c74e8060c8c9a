#pragma once

#include "menus/LoadingIndicator.h"

namespace rv::menus {

/// A spinner turning counter-clockwise at a steady speed.
class CounterClockwiseSpinner : public LoadingIndicator {
  RV_COMPONENT_NAMED(CounterClockwiseSpinner, "rotatetotate")

 public:
  /// Kept for scenes that set it; the spinner does not read it.
  bool up = false;
  /// Degrees per second.
  float rotateSpeed = 200.0f;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace rv::menus
