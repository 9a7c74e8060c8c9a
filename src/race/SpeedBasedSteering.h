#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/CarController.h"

namespace rv::race {

/// Narrows the car's steering lock as its speed rises, every frame: `maxSteerAngle` at rest down to
/// `minSteerAngle` from `speedForMinSteer` on.
class SpeedBasedSteering : public Component {
  RV_COMPONENT(SpeedBasedSteering)

 public:
  Ref<CarController> carController;
  /// Degrees.
  float maxSteerAngle = 40.0f;
  float minSteerAngle = 10.0f;
  /// m/s at which the lock reaches its minimum.
  float speedForMinSteer = 110.0f;

  /// The lock for a speed, in degrees.
  float SteerAngleFor(float speed) const;

 protected:
  void Update() override;
};

}  // namespace rv::race
