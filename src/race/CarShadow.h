#pragma once

#include <memory>

#include "platform/core/Component.h"

namespace rv {
class PhysicsWorld;
}

namespace rv::race {

/// A soft dark patch on the ground under the car this object hangs from: each frame, after the cars
/// have moved, it lies on whatever the car stands on (or flies over), turned with the car's heading and
/// tilted with the ground. It fades and shrinks as the car rises, so a jump reads from the chase camera.
/// One blended quad ring per car, no shadow pass: cheap on a software rasteriser.
class CarShadow : public Component {
  RV_COMPONENT(CarShadow)

 public:
  /// How far below the car's origin the ground is looked for, in metres.
  float reach = 30.0f;
  /// Height above the ground it lies at: enough that the road never shows through it.
  float lift = 0.05f;
  /// Height of the car's origin above the ground when it stands on its springs.
  float restHeight = 0.5f;
  /// Metres above rest height at which the patch has faded to nothing.
  float fadeHeight = 8.0f;
  /// The patch's size (x across, z along the car) at rest height.
  float width = 2.0f;
  float length = 4.4f;
  /// How dark it is at rest height: the alpha of its own material (a car's shadow has one of its own).
  float opacity = 0.65f;

  /// How much shows, 1 at rest height to 0 at `fadeHeight` above it.
  float Presence(float heightAboveGround) const;

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  std::shared_ptr<PhysicsWorld> physics_;
};

}  // namespace rv::race
