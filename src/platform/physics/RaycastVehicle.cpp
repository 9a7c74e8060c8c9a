/*
 * Advances a car by one step by treating each wheel as a ray cast from its mount on the chassis.
 * The ray hits set suspension lengths, from which Bullet's base class works out spring forces and
 * then tyre friction. Both act on the chassis as impulses, so later stages already see the
 * velocity changed by earlier ones. The order therefore matters: place the mounts, cast, push the
 * suspension, apply friction, and last turn the wheels for display and spin.
 */
#include "platform/physics/RaycastVehicle.h"

namespace rv::physics {

// Follows btRaycastVehicle::updateVehicle and rayCast of Bullet 3.24 (zlib licence) line for line,
// with the two omissions the header names.

void RaycastVehicle::updateVehicle(btScalar step) {
  // Passing false takes the chassis's simulated pose rather than the motion state's interpolated
  // one, so the rays start where the body really is.
  for (int i = 0; i < getNumWheels(); i++) {
    updateWheelTransform(i, false);
  }
  for (int i = 0; i < m_wheelInfo.size(); i++) {
    CastFromPlacedMount(m_wheelInfo[i]);
  }
  updateSuspension(step);
  btRigidBody* chassis = getRigidBody();
  for (int i = 0; i < m_wheelInfo.size(); i++) {
    btWheelInfo& wheel = m_wheelInfo[i];
    btScalar suspensionForce = wheel.m_wheelsSuspensionForce;
    // Only the local copy is capped; updateFriction later reads the wheel's own uncapped force to
    // limit grip. Off the ground that force is zero, so the impulse below vanishes.
    if (suspensionForce > wheel.m_maxSuspensionForce) {
      suspensionForce = wheel.m_maxSuspensionForce;
    }
    btVector3 impulse = wheel.m_raycastInfo.m_contactNormalWS * suspensionForce * step;
    btVector3 relpos = wheel.m_raycastInfo.m_contactPointWS - chassis->getCenterOfMassPosition();
    chassis->applyImpulse(impulse, relpos);
  }
  updateFriction(step);
  const int forwardAxis = getForwardAxis();
  for (int i = 0; i < m_wheelInfo.size(); i++) {
    btWheelInfo& wheel = m_wheelInfo[i];
    btVector3 relpos = wheel.m_raycastInfo.m_hardPointWS - chassis->getCenterOfMassPosition();
    btVector3 vel = chassis->getVelocityInLocalPoint(relpos);
    if (wheel.m_raycastInfo.m_isInContact) {
      const btTransform& chassisWorldTransform = getChassisWorldTransform();
      btVector3 fwd(chassisWorldTransform.getBasis()[0][forwardAxis], chassisWorldTransform.getBasis()[1][forwardAxis],
                    chassisWorldTransform.getBasis()[2][forwardAxis]);
      // Removing the part along the normal leaves the forward axis lying in the ground plane, so
      // motion into or off the ground does not turn the wheel.
      btScalar proj = fwd.dot(wheel.m_raycastInfo.m_contactNormalWS);
      fwd -= wheel.m_raycastInfo.m_contactNormalWS * proj;
      btScalar proj2 = fwd.dot(vel);
      // Rolling without slip, in radians: 12 m/s for 1/60 s is 0.2 m, which on a 0.4 m radius
      // turns the wheel 0.5.
      wheel.m_deltaRotation = (proj2 * step) / (wheel.m_wheelsRadius);
      wheel.m_rotation += wheel.m_deltaRotation;
    } else {
      wheel.m_rotation += wheel.m_deltaRotation;
    }
    wheel.m_deltaRotation *= btScalar(0.99);  // the spin dies away while the wheel is in the air
  }
}

void RaycastVehicle::CastFromPlacedMount(btWheelInfo& wheel) {
  // Placed by updateWheelTransform, which also set the wheel out of contact until its ray says.
  btScalar raylen = wheel.getSuspensionRestLength() + wheel.m_wheelsRadius;
  btVector3 rayvector = wheel.m_raycastInfo.m_wheelDirectionWS * (raylen);
  const btVector3& source = wheel.m_raycastInfo.m_hardPointWS;
  // This is the ray's far end for now: a hit replaces it below, a miss leaves it there.
  wheel.m_raycastInfo.m_contactPointWS = source + rayvector;
  const btVector3& target = wheel.m_raycastInfo.m_contactPointWS;
  btVehicleRaycaster::btVehicleRaycasterResult rayResults;
  void* object = raycaster_->castRay(source, target, rayResults);
  // Cleared first because updateFriction passes over wheels with no ground object; a pointer kept
  // from the last step would give an airborne wheel grip.
  wheel.m_raycastInfo.m_groundObject = nullptr;
  if (object != nullptr) {
    const btScalar param = rayResults.m_distFraction;
    wheel.m_raycastInfo.m_contactNormalWS = rayResults.m_hitNormalInWorld;
    wheel.m_raycastInfo.m_isInContact = true;
    // Bullet drives on everything as on fixed ground.
    wheel.m_raycastInfo.m_groundObject = &getFixedBody();
    // With rest length 0.3 and radius 0.4 the ray is 0.7 long; a hit at fraction 0.9 is 0.63 away,
    // leaving a suspension length of 0.23.
    btScalar hitDistance = param * raylen;
    wheel.m_raycastInfo.m_suspensionLength = hitDistance - wheel.m_wheelsRadius;
    // Clamped to the suspension's travel.
    btScalar minSuspensionLength = wheel.getSuspensionRestLength() - wheel.m_maxSuspensionTravelCm * btScalar(0.01);
    btScalar maxSuspensionLength = wheel.getSuspensionRestLength() + wheel.m_maxSuspensionTravelCm * btScalar(0.01);
    if (wheel.m_raycastInfo.m_suspensionLength < minSuspensionLength) {
      wheel.m_raycastInfo.m_suspensionLength = minSuspensionLength;
    }
    if (wheel.m_raycastInfo.m_suspensionLength > maxSuspensionLength) {
      wheel.m_raycastInfo.m_suspensionLength = maxSuspensionLength;
    }
    wheel.m_raycastInfo.m_contactPointWS = rayResults.m_hitPointInWorld;
    btScalar denominator = wheel.m_raycastInfo.m_contactNormalWS.dot(wheel.m_raycastInfo.m_wheelDirectionWS);
    btVector3 relpos = wheel.m_raycastInfo.m_contactPointWS - getRigidBody()->getCenterOfMassPosition();
    btVector3 chassis_velocity_at_contactPoint = getRigidBody()->getVelocityInLocalPoint(relpos);
    btScalar projVel = wheel.m_raycastInfo.m_contactNormalWS.dot(chassis_velocity_at_contactPoint);
    // Straight down onto flat ground gives -1 and a factor of 1; a 60 degree slope gives -0.5 and
    // 2. Near-grazing hits are held at 10, with no damping velocity, so the division cannot blow
    // up.
    if (denominator >= btScalar(-0.1)) {
      wheel.m_suspensionRelativeVelocity = btScalar(0.0);
      wheel.m_clippedInvContactDotSuspension = btScalar(1.0) / btScalar(0.1);
    } else {
      btScalar inv = btScalar(-1.) / denominator;
      wheel.m_suspensionRelativeVelocity = projVel * inv;
      wheel.m_clippedInvContactDotSuspension = inv;
    }
  } else {
    // At rest length, as if in the air.
    wheel.m_raycastInfo.m_suspensionLength = wheel.getSuspensionRestLength();
    wheel.m_suspensionRelativeVelocity = btScalar(0.0);
    // Keeps the normal a valid direction, back up the ray, for code that reads it without checking
    // contact.
    wheel.m_raycastInfo.m_contactNormalWS = -wheel.m_raycastInfo.m_wheelDirectionWS;
    wheel.m_clippedInvContactDotSuspension = btScalar(1.0);
  }
}

}  // namespace rv::physics
