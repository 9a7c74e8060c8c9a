#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::garage {

/// Orbits its camera around the car on display: a slow drift while the screen is untouched, a faster
/// orbit that follows a one-finger horizontal drag, and a zoom that narrows while dragging and widens
/// again once the finger is lifted. The step is per frame, so the orbit is faster at higher frame rates.
class CameraRotation : public Component {
  RV_COMPONENT(CameraRotation)

 public:
  /// From finger movement (pixels per frame, at most 2 either way) to orbit step (degrees per frame).
  float cameraRotateSpeed = 5.0f;
  /// The object whose position is the orbit's centre.
  Ref<GameObject> vehicleRoot;

 protected:
  void Update() override;

 private:
  /// The orbit step in degrees per frame, eased towards its target every frame.
  float x = 0.0f;
};

}  // namespace rv::garage
