/*
 * Passes velocity, force and pose calls to the Bullet body, which BulletBody looks up through the
 * record on each call. While there is no body, set velocities wait in the pending fields, forces
 * and torques are dropped, and the pose is read from the transform. Vectors given to the setters
 * and force calls must be finite, or the call logs an error and changes nothing. OnEnable
 * registers with the physics world and OnDisable leaves it again.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld_local.h"

namespace rv {

using physics::ToBt;
using physics::ToGlm;

namespace {

bool Finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// A force, torque or velocity that is not a number would poison the whole simulation.
bool Usable(const Rigidbody& rb, const glm::vec3& v, const char* what) {
  if (Finite(v)) {
    return true;
  }
  Log::Error(std::string("Physics: ") + what + " on the Rigidbody of '" + rb.gameObject().Name() +
             "' is not a number; ignored");
  return false;
}

}  // namespace

void Rigidbody::OnEnable() {
  physics_.value = PhysicsWorld::For(*this);
  if (physics_.value) {
    physics_.value->AddBody(*this);
  }
}

// The world pointer is let go only after RemoveBody returns, so this shared reference keeps the
// world alive during the call.
void Rigidbody::OnDisable() {
  if (physics_.value) {
    physics_.value->RemoveBody(*this);
    physics_.value.reset();
  }
}

// Null both without a record and with a record that holds no body yet, so callers need just one
// test.
btRigidBody* Rigidbody::BulletBody() const {
  return record_.value != nullptr ? record_.value->body.get() : nullptr;
}

glm::vec3 Rigidbody::Velocity() const {
  btRigidBody* body = BulletBody();
  return body != nullptr ? ToGlm(body->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  if (!Usable(*this, velocity, "a velocity")) {
    return;
  }
  if (btRigidBody* body = BulletBody()) {
    body->setLinearVelocity(ToBt(velocity));
  } else {
    // Kept until there is a body; until then Velocity() returns this value, so a set velocity can
    // be read back at once.
    pendingVelocity_ = velocity;
  }
}

void Rigidbody::PlaceAtRest(const glm::vec3& position, const glm::quat& rotation) {
  transform().SetPosition(position);
  transform().SetRotation(glm::normalize(rotation));
  SetVelocity(glm::vec3(0.0f));
  SetAngularVelocity(glm::vec3(0.0f));
  if (btRigidBody* body = BulletBody()) {
    // Forces gathered since the last step would otherwise push the body off its new place in the
    // next one.
    body->clearForces();
  }
  placed_ = true;
}

// Reading clears the flag, so several placements before one step are reported once.
bool Rigidbody::TakePlacement() {
  const bool placed = placed_;
  placed_ = false;
  return placed;
}

glm::vec3 Rigidbody::AngularVelocity() const {
  btRigidBody* body = BulletBody();
  return body != nullptr ? ToGlm(body->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& radiansPerSecond) {
  if (!Usable(*this, radiansPerSecond, "an angular velocity")) {
    return;
  }
  if (btRigidBody* body = BulletBody()) {
    body->setAngularVelocity(ToBt(radiansPerSecond));
  } else {
    pendingAngularVelocity_ = radiansPerSecond;
  }
}

glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& worldPoint) const {
  btRigidBody* body = BulletBody();
  if (body == nullptr) {
    return pendingVelocity_;
  }
  // Despite its name, Bullet's call wants the offset from the centre of mass in world axes, and
  // returns v + w x r. Moving at 10 m/s along z and turning at 2 rad/s about y, a point 1 m along
  // x gets (0, 0, -2) from the turn and so moves at 8 m/s along z.
  return ToGlm(body->getVelocityInLocalPoint(ToBt(worldPoint) - body->getCenterOfMassPosition()));
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  btRigidBody* body = BulletBody();
  if (body == nullptr || isKinematic || !Usable(*this, force, "a force")) {
    return;
  }
  // Has to come before the inverse mass is read, so that m matches the mass this call leaves on
  // the body.
  physics::SyncMass(*record_.value);
  // Bullet gives a body that forces cannot move an inverse mass of 0; m is then 0 instead of a
  // division by zero.
  const float m = body->getInvMass() > 0 ? 1.0f / body->getInvMass() : 0.0f;
  switch (mode) {
    case ForceMode::Force:
      body->applyCentralForce(ToBt(force));
      break;
    case ForceMode::Acceleration:
      // Multiplying by the mass cancels Bullet's division by it: at 1000 kg, 3 m/s^2 becomes 3000
      // N and again speeds the body up by 3 m/s^2. VelocityChange does the same with an impulse.
      body->applyCentralForce(ToBt(force * m));
      break;
    case ForceMode::Impulse:
      body->applyCentralImpulse(ToBt(force));
      break;
    case ForceMode::VelocityChange:
      body->applyCentralImpulse(ToBt(force * m));
      break;
  }
}

void Rigidbody::AddRelativeForce(const glm::vec3& localForce, ForceMode mode) {
  // Uses the simulated rotation, not the transform's, while there is a body. AddForce does the
  // remaining checks.
  AddForce(Rotation() * localForce, mode);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
  btRigidBody* body = BulletBody();
  // The point is checked as well as the force, because it enters the torque through the arm.
  if (body == nullptr || isKinematic || !Usable(*this, force, "a force") ||
      !Usable(*this, worldPoint, "a force's point")) {
    return;
  }
  physics::SyncMass(*record_.value);
  const float m = body->getInvMass() > 0 ? 1.0f / body->getInvMass() : 0.0f;
  // The arm runs from the centre of mass in world axes; Bullet adds arm x force as torque, so a
  // force at the centre itself does not turn the body.
  btVector3 arm = ToBt(worldPoint) - body->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      body->applyForce(ToBt(force), arm);
      break;
    case ForceMode::Acceleration:
      body->applyForce(ToBt(force * m), arm);
      break;
    case ForceMode::Impulse:
      body->applyImpulse(ToBt(force), arm);
      break;
    case ForceMode::VelocityChange:
      body->applyImpulse(ToBt(force * m), arm);
      break;
  }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  btRigidBody* body = BulletBody();
  if (body == nullptr || isKinematic || !Usable(*this, torque, "a torque")) {
    return;
  }
  physics::SyncMass(*record_.value);
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration:
      body->applyTorque(ToBt(torque));
      break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange:
      // Changes the angular velocity at once, while applyTorque adds to a sum that acts over the
      // next step.
      body->applyTorqueImpulse(ToBt(torque));
      break;
  }
}

glm::vec3 Rigidbody::Position() const {
  btRigidBody* body = BulletBody();
  return body != nullptr ? ToGlm(body->getWorldTransform().getOrigin()) : transform().Position();
}

glm::quat Rigidbody::Rotation() const {
  btRigidBody* body = BulletBody();
  return body != nullptr ? ToGlm(body->getWorldTransform().getRotation()) : transform().Rotation();
}

}  // namespace rv
