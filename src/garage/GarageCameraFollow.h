#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::garage {

/// The garage camera: every frame it follows the car on display (VehicleSelection's CurrentCar) from a
/// fixed offset in the car's own axes, easing its position and, unless told to snap, its view.
class GarageCameraFollow : public Component {
  RV_COMPONENT_NAMED(GarageCameraFollow, "SmoothFollow2")

 public:
  /// The car on display; looked up again every frame, so it follows the arrows.
  Ref<GameObject> target;
  /// Offset along the car's forward axis (behind it or in front, see followBehind).
  float distance = 3.0f;
  /// Offset along the car's up axis.
  float height = 3.0f;
  /// Position easing speed.
  float damping = 5.0f;
  /// Ease the view instead of snapping it onto the car.
  bool smoothRotation = true;
  /// Stand behind the car (true) or in front of it (false).
  bool followBehind = true;
  /// View easing speed.
  float rotationDamping = 10.0f;

 protected:
  // After every Update, so that a car turned on its stand this frame is followed this frame.
  void LateUpdate() override;
};

}  // namespace rv::garage
