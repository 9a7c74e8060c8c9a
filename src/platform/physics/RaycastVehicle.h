#pragma once

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

namespace rv::physics {

/// Bullet's raycast vehicle, updated as Bullet updates it but without the work nothing reads: each
/// wheel's mount is placed in the world once a step, not a second time before its ray is cast (the
/// chassis has not moved in between), and the speed in km/h is not kept (getCurrentSpeedKmHour stays
/// 0; the game reads its cars' speeds from their bodies). The same floats in the same order
/// otherwise, so a race is the same to the bit.
class RaycastVehicle : public btRaycastVehicle {
 public:
  RaycastVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* raycaster)
      : btRaycastVehicle(tuning, chassis, raycaster), raycaster_(raycaster) {}

  void updateVehicle(btScalar step) override;

 private:
  /// btRaycastVehicle::rayCast for a wheel whose mount, direction and axle are already placed.
  void CastFromPlacedMount(btWheelInfo& wheel);

  btVehicleRaycaster* raycaster_;
};

}  // namespace rv::physics
