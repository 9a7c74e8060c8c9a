#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/Rigidbody.h"

namespace rv::race {

/// Presses a fast car onto the road: above 30 m/s, a force along the car's down axis that grows with
/// its speed, added every physics step.
class DownForce : public Component {
  RV_COMPONENT(DownForce)

 public:
  /// Newtons of down-force per m/s of speed.
  float downforce = 100.0f;

  /// The speed above which the force acts, m/s (fixed, not a scene setting).
  static constexpr float kThresholdSpeed = 30.0f;

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  Ref<Rigidbody> body_;
};

}  // namespace rv::race
