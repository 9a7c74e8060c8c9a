#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/CarController.h"

namespace rv::race {

/// Narrows the car's steering lock as its speed rises, every frame: `maxSteerAngle` at rest down to
/// `minSteerAngle` from `speedForMinSteer` on. With a `falloff` above 1 most of the narrowing comes
/// early: a hairpin taken slowly still has the lock it needs, while at speed, where a few degrees
/// already use all the tyres' grip, a tap on a key cannot throw the car into a spin.
class SpeedBasedSteering : public Component {
  RV_COMPONENT(SpeedBasedSteering)

 public:
  Ref<CarController> carController;
  /// Degrees.
  float maxSteerAngle = 40.0f;
  float minSteerAngle = 10.0f;
  /// m/s at which the lock reaches its minimum.
  float speedForMinSteer = 110.0f;
  /// Shape of the narrowing between the two: 1 is a straight line, 2 a parabola flat at its end.
  float falloff = 1.0f;

  /// The lock for a speed, in degrees.
  float SteerAngleFor(float speed) const;

 protected:
  void Update() override;
};

}  // namespace rv::race
