#pragma once

#include "platform/core/Component.h"

namespace rv::garage {

/// Turns its object (a turntable or a car) steadily about its own vertical axis.
class TurntableSpin : public Component {
  RV_COMPONENT_NAMED(TurntableSpin, "car_display_rotate")

 public:
  /// Degrees per second, whatever the frame rate.
  float speed = 10.0f;

 protected:
  void Update() override;
};

}  // namespace rv::garage
