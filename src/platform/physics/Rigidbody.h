#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/core/Component.h"
#include "platform/physics/NotCopied.h"

class btRigidBody;

namespace rv {

class PhysicsWorld;
namespace physics {
struct BodyRecord;
}  // namespace physics

/// How AddForce's vector is read.
enum class ForceMode {
  Force,          ///< newtons, acting over the next physics step: dv = F * dt / m
  Acceleration,   ///< m/s^2 over the next step, whatever the mass: dv = a * dt
  Impulse,        ///< newton-seconds, at once: dv = J / m
  VelocityChange  ///< m/s, at once: dv = v
};

/// World axes a body may not move along or turn about (bit flags, combine with |).
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool Any(RigidbodyConstraints c) {
  return c != RigidbodyConstraints::None;
}

enum class CollisionDetection {
  Discrete,   ///< contacts at each step's end pose (cheap; a fast body may pass through thin walls)
  Continuous  ///< a swept sphere stops a fast body at walls thinner than one step's travel
};

/// A simulated body. Its shape is made of the colliders on its object and on children that have no
/// body of their own; its pose is written to the transform after every physics step, and a transform
/// moved by code teleports the body (a kinematic body follows its transform instead of being pushed).
/// Fields may be changed at any time; they take effect at the next physics step.
class Rigidbody : public Component {
  RV_COMPONENT(Rigidbody)

 public:
  /// Kilograms, usually 1 to 2000; at least 0.001.
  float mass = 1.0f;
  /// Linear air drag per second: the speed falls by about drag * dt of itself each step (0 = none).
  float drag = 0.0f;
  /// The same for turning.
  float angularDrag = 0.05f;
  bool useGravity = true;
  /// Moved only by its transform; pushes dynamic bodies but is not pushed.
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetection collisionDetection = CollisionDetection::Discrete;

  /// Metres per second, world space.
  glm::vec3 Velocity() const;
  void SetVelocity(const glm::vec3& velocity);
  /// The speed, |Velocity()| in m/s.
  float Speed() const { return glm::length(Velocity()); }
  /// Radians per second about world axes.
  glm::vec3 AngularVelocity() const;
  void SetAngularVelocity(const glm::vec3& radiansPerSecond);
  /// Velocity of a world point fixed to the body, m/s.
  glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

  /// A world-space force through the centre of mass. A Force (newtons) acts over the next physics
  /// step and must be added again every step (from FixedUpdate) to keep acting.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  /// The same with the force given in the body's own axes.
  void AddRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
  /// A world-space force at a world point (it also turns the body).
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                          ForceMode mode = ForceMode::Force);
  /// World-space torque in newton-metres (Force) or angular momentum (Impulse).
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

  /// The body's pose as simulated (the transform's after a step).
  glm::vec3 Position() const;
  glm::quat Rotation() const;

  /// Puts the body at `position` and `rotation`, at rest. Unlike moving its transform, the move is
  /// not an arrival: triggers it stands in after the next step are taken as already entered, so a car
  /// put back on the road is never told it passed a gate it was placed in.
  void PlaceAtRest(const glm::vec3& position, const glm::quat& rotation);
  /// Whether a PlaceAtRest waits for the next step; the physics world takes it then.
  bool TakePlacement();

  /// Extra frozen axes that a car's start hold adds on top of `constraints`.
  void SetHoldConstraints(RigidbodyConstraints hold) { hold_ = hold; }
  RigidbodyConstraints EffectiveConstraints() const { return constraints | hold_; }

  /// The Bullet body while this component takes part in the simulation (enabled on an active object).
  btRigidBody* BulletBody() const;
  physics::BodyRecord* Record() const { return record_.value; }
  void SetRecord(physics::BodyRecord* record) { record_.value = record; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  // Set before the body exists (in a scene build): handed over when it is made.
  glm::vec3 pendingVelocity_{0.0f};
  glm::vec3 pendingAngularVelocity_{0.0f};
  RigidbodyConstraints hold_ = RigidbodyConstraints::None;
  bool placed_ = false;
  NotCopied<std::shared_ptr<PhysicsWorld>> physics_;
  NotCopied<physics::BodyRecord*> record_;
};

}  // namespace rv
