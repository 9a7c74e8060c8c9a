#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace rv {

class CarController;
class Collider;
class Component;
class Engine;
class PhysicsCollider;
class Rigidbody;

namespace physics {
struct BodyRecord;
struct ColliderRecord;
}  // namespace physics

/// What a ray query found.
struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  ///< the body the collider belongs to; nullptr for static ground
};

/// A hard touch found by a step: a body against a static collider or against another body, with the
/// impulse the solver spent keeping them apart that step.
struct PhysicsContact {
  Ref<Rigidbody> body;
  /// The other body; empty when the body met a static collider.
  Ref<Rigidbody> otherBody;
  /// The static collider met; empty when the other side is a body.
  Ref<PhysicsCollider> otherCollider;
  glm::vec3 point{0.0f};
  /// From the other side towards the body.
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  /// Newton seconds, summed over the pair's contact points.
  float impulse = 0.0f;
};

/// The running engine's rigid-body simulation (Bullet, float build). There is one per engine, made on
/// demand by the first physics component that wakes and gone when the last one is destroyed. It steps
/// on the engine's physicsStep event, so it advances with scaled game time only: at time scale 0 no
/// step runs and nothing moves or is lost.
///
/// One step, in this order:
///   1. colliders and bodies added, removed or changed since the last step are (re)built
///   2. every CarController turns its inputs into engine force, brakes and steering
///   3. static colliders and triggers moved by code take their transforms' pose; bodies take their
///      settings (mass, drag, constraints ...); a body moved by code is teleported there, a kinematic
///      body is driven to its transform's pose
///   4. Bullet steps once by exactly the fixed step
///   5. every dynamic body writes its pose to its transform; cars pose their wheels
///   6. trigger entries found this step are raised on the engine, in a fixed order
class PhysicsWorld : public std::enable_shared_from_this<PhysicsWorld> {
 public:
  /// The physics world of the running engine, made when there is none; nullptr outside an engine.
  /// Components hold the pointer they get for as long as they take part in the simulation.
  static std::shared_ptr<PhysicsWorld> Current();
  /// The same for a component about to take part: nullptr (and an error logged) when it does not
  /// live in the running engine's world.
  static std::shared_ptr<PhysicsWorld> For(const Component& component);
  /// The running engine's physics world if one exists; never makes one.
  static PhysicsWorld* Existing();

  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Advances the simulation by `dt` seconds (the fixed step, usually 1/60 s) in one Bullet substep.
  /// The engine calls it; tests and benchmarks may call it directly.
  void Step(float dt);
  /// Steps taken so far.
  std::uint64_t StepCount() const { return stepCount_; }

  /// Gravity in m/s^2; (0, -9.81, 0) unless changed.
  glm::vec3 Gravity() const;
  void SetGravity(const glm::vec3& gravity);

  /// The nearest solid collider (triggers are not hit) along a ray from `origin` in `direction`
  /// (any length, normalised here) up to `maxDistance` metres; false when nothing is hit.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
               RaycastHit* hit = nullptr) const;

  // --- used by the physics components ------------------------------------------------------------
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void AddCollider(PhysicsCollider& collider);
  void RemoveCollider(PhysicsCollider& collider);
  void AddCar(CarController& car);
  void RemoveCar(CarController& car);
  /// The cars taking part now (enabled CarControllers on active objects), in the order they joined.
  const std::vector<CarController*>& Cars() const;
  /// Colliders or bodies changed which collider belongs to which body: re-resolve before the next
  /// step (or query).
  void MarkDirty() { dirty_ = true; }
  /// Brings the Bullet objects up to date with the components now (what a step does first).
  void Refresh();
  /// Only which collider belongs to which body, and shapes, when something was added or removed.
  void ResolveIfDirty() {
    if (dirty_) {
      Resolve();
    }
  }

  /// Contacts are gathered only once someone asks for them (a step then reads Bullet's contact
  /// manifolds); touches weaker than `contactImpulseThreshold` are not kept.
  void ReportContacts(bool on, float contactImpulseThreshold);
  /// The contacts of the steps since the last call (at most kMaxReportedContacts), in step order.
  std::vector<PhysicsContact> TakeContacts();
  static constexpr std::size_t kMaxReportedContacts = 64;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  void Resolve();
  /// Static colliders and triggers take their transforms' poses (only those never posed, if asked).
  void SyncStatics(bool onlyNew);
  /// After a step: the pairs pressed apart harder than the threshold join `contacts_`.
  void RecordContacts();

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
  SubscriptionId subscription_ = 0;
  std::uint64_t stepCount_ = 0;
  bool dirty_ = true;
  bool reportContacts_ = false;
  float contactThreshold_ = 0.0f;
  std::vector<PhysicsContact> contacts_;
};

}  // namespace rv
