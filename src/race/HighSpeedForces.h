#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/Rigidbody.h"

namespace rv::race {

/// Above a speed threshold: down-force growing with speed, and air drag growing with its square,
/// added every physics step.
class HighSpeedForces : public Component {
  RV_COMPONENT(HighSpeedForces)

 public:
  /// Newtons of down-force per m/s of speed.
  float downforceMultiplier = 200.0f;
  /// Newtons of drag per (m/s) squared.
  float dragCoefficient = 0.5f;
  /// Both forces act only above this speed, m/s.
  float minSpeedForForces = 30.0f;

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  Ref<Rigidbody> body_;
};

}  // namespace rv::race
