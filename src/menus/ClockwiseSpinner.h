#pragma once

#include "menus/LoadingIndicator.h"

namespace rv::menus {

/// A spinner turning clockwise at a steady speed.
class ClockwiseSpinner : public LoadingIndicator {
  RV_COMPONENT_NAMED(ClockwiseSpinner, "SimpleLoading")

 public:
  /// Degrees per second.
  float rotateSpeed = 200.0f;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace rv::menus
