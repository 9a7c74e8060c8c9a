#pragma once

// The physics layer's Bullet side: only the physics folder's sources include this.

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/physics/PhysicsCollider.h"
#include "platform/physics/RaycastVehicle.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace rv::physics {

inline btVector3 ToBt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}

/// What a Bullet collision object's user index says it belongs to.
enum ObjectKind : int { kStaticCollider = 1, kBody = 2, kTrigger = 3 };
/// A collision object's second user index: wheel rays skip objects marked so (walls).
inline constexpr int kNoWheels = 1;
/// A collision object's third user index: a wall of boxes, whose contacts push square off its face.
inline constexpr int kFacedWall = 1;

struct BodyRecord;

/// A body pressed against walls in one step: the pushes' sum, and the same sum with each push
/// weighted by its wall's scrub, rub drag and ramp, and by its normal out of the wall.
struct WallRub {
  BodyRecord* body = nullptr;
  btScalar push = 0;
  btScalar scrubbed = 0;
  btScalar dragged = 0;
  btScalar rampSeconds = 0;
  btVector3 normal{0, 0, 0};
};

struct ColliderRecord {
  PhysicsCollider* collider = nullptr;
  std::uint64_t order = 0;  // registration order: every walk over colliders follows it

  // The Bullet shape and what it was built from.
  ColliderShape built;
  glm::vec3 builtScale{1.0f};
  bool shapeTried = false;  // built once (or refused) from `built`
  bool hasShape = false;    // false: refused (a bad mesh) or not built yet
  // A wall's boxes, held apart from the compound `shape` that places them (declared first: the
  // compound goes before its parts).
  std::vector<std::unique_ptr<btBoxShape>> parts;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  std::vector<int> meshIndices;
  std::vector<btScalar> meshVertices;
  btVector3 shapeOffset{0, 0, 0};  // the scaled centre, in the collider object's axes

  bool trigger = false;                            // isTrigger as last resolved
  BodyRecord* body = nullptr;                      // the body it belongs to, or nullptr when static
  bool ignored = false;                            // a plane or mesh under a body: not simulated
  btTransform local = btTransform::getIdentity();  // shape pose in the body's frame

  // A static collider's or trigger's own object (a trigger's is never added to the Bullet world).
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;
  bool posed = false;
  glm::vec3 syncedPosition{0.0f};
  glm::quat syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 syncedScale{1.0f};
  btTransform pose = btTransform::getIdentity();  // shape pose in the world now
  btVector3 aabbMin{0, 0, 0};
  btVector3 aabbMax{0, 0, 0};
  // The transform's change stamps at which its pose (posed) and its scale (static) were last read:
  // while the stamp holds, neither can have moved, and the collider is passed over.
  std::uint64_t poseStamp = 0;
  std::uint64_t scaleStamp = 0;
  // The collider's shape fields (PhysicsCollider::ShapeFields) as they were when Shape() last
  // equalled `built`: equal bytes, equal shape (a field that is not a number never compares equal, so
  // it is never kept here). Empty until then, and again whenever the shape is rebuilt.
  std::vector<unsigned char> keptFields;
  const unsigned char* keptFieldsAt = nullptr;

  // A trigger: the colliders inside it at the end of the last step.
  std::vector<ColliderRecord*> inside;
  // A solid collider of a body: its shape pose at the start of this step.
  btTransform sweepStart = btTransform::getIdentity();
};

struct BodyRecord {
  Rigidbody* rigidbody = nullptr;
  std::uint64_t order = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderRecord*> colliders;  // solid ones, in order
  std::vector<ColliderRecord*> triggers;
  bool inWorld = false;
  bool needsInsert = true;  // shape or kind changed: take it out of the world and put it back
  bool shapeDirty = true;   // its colliders changed: build its compound again
  bool posed = false;
  glm::vec3 syncedPosition{0.0f};
  glm::quat syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
  btTransform sweepStart = btTransform::getIdentity();
  bool warnedBadPose = false;
  // Put in place this step by PlaceAtRest: whatever triggers it stands in now it is not entering.
  bool placedThisStep = false;
  // Pressed against a wall since how long, up to the step `rubStep`.
  std::uint64_t rubStep = 0;
  float rubSeconds = 0.0f;

  // Settings as last handed to Bullet.
  float appliedMass = -1.0f;
  bool appliedKinematic = false;
  bool appliedGravity = true;
  float appliedDrag = -1.0f;
  float appliedAngularDrag = -1.0f;
  float appliedDragStep = -1.0f;
  RigidbodyConstraints appliedConstraints = RigidbodyConstraints::None;
  CollisionDetection appliedDetection = CollisionDetection::Discrete;
  bool detectionApplied = false;
  bool settingsApplied = false;
};

/// A mass Bullet can use: finite and at least a gram.
float UsableMass(float mass);
/// Hands a changed mass to Bullet at once, so that forces and impulses added before the next step
/// already see it.
void SyncMass(BodyRecord& b);

/// A car's Bullet vehicle, owned by its CarController.
struct VehicleState {
  std::unique_ptr<btVehicleRaycaster> raycaster;
  std::unique_ptr<RaycastVehicle> vehicle;
  btRigidBody* chassis = nullptr;
};

/// Wheel rays that skip the car's own body and anything not solid.
class VehicleRaycaster : public btVehicleRaycaster {
 public:
  VehicleRaycaster(PhysicsWorld::Impl& world, const btCollisionObject& self) : world_(world), self_(self) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
  /// How far from the chassis's origin any of its wheel rays can reach (mount, travel and radius):
  /// the bodies beyond that are passed over for all its rays of a step at once.
  void SetReach(btScalar reach) { reach_ = reach; }

 private:
  void* CastRayOnPlanesAndBodies(const btVector3& from, const btVector3& to,
                                 btVehicleRaycasterResult& result);
  /// The bodies whose bounds come within reach of the chassis now, in the world's order.
  const std::vector<const btRigidBody*>& BodiesNear();

  PhysicsWorld::Impl& world_;
  const btCollisionObject& self_;
  btScalar reach_ = -1;  // unknown: every body is near
  std::vector<const btRigidBody*> near_;
  std::uint64_t nearEpoch_ = 0;
  btVector3 nearOrigin_{0, 0, 0};
};

/// What a wheel can stand on, sorted out whenever static colliders come, go or move: the planes
/// are met by a sum, the bodies one by one, and only other static ground (a road mesh with height)
/// sends the rays through the broadphase.
struct WheelSurfaces {
  bool stale = true;
  // A ground plane with its upward normal and a point on it in the world, worked out when the planes
  // are sorted rather than for each of the wheel rays (the same floats either way).
  struct Plane {
    const btCollisionObject* object = nullptr;
    btVector3 up;
    btVector3 onPlane;
  };
  std::vector<Plane> planes;
  bool otherStatics = false;
};

/// The static solids a query ray can meet, made again whenever static colliders come, go or move:
/// ground planes, met by a sum; and the rest sorted into square cells of the ground by their bounds,
/// a wall of boxes box by box. A short ray (a shadow's, straight down) then meets only the few boxes
/// in its cells, instead of searching the broadphase and then each wall piece's own tree.
struct StaticRayIndex {
  static constexpr btScalar kCell = 16;
  // A ray or a part spanning more cells than this either way is not sorted into cells.
  static constexpr btScalar kMaxSpan = 8;
  struct Part {
    const btCollisionObject* object = nullptr;
    int child = -1;  // the box of a wall; -1: the whole object
    btVector3 aabbMin{0, 0, 0};
    btVector3 aabbMax{0, 0, 0};
  };
  bool stale = true;
  btScalar originX = 0;
  btScalar originZ = 0;
  long long columns = 0;
  long long rows = 0;
  std::vector<std::vector<int>> cells;  // indices into parts
  std::vector<Part> parts;
  std::vector<int> everywhere;  // parts wider than kMaxSpan cells
  std::vector<const btCollisionObject*> planes;
  std::size_t objects = 0;  // static objects held, planes included
  std::vector<unsigned> seen;  // per part: the query that last tested it
  unsigned query = 0;
};

}  // namespace rv::physics

namespace rv {

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // A body with no collider yet still needs a shape; it gets this one and collides with nothing.
  btSphereShape placeholder{0.05f};

  std::vector<std::unique_ptr<physics::BodyRecord>> bodies;
  std::vector<std::unique_ptr<physics::ColliderRecord>> colliders;
  std::vector<CarController*> cars;
  physics::WheelSurfaces wheelSurfaces;
  physics::StaticRayIndex rayIndex;
  // Some static collider or trigger may still be waiting for its first pose.
  bool maybeUnposed = true;
  // Moves on whenever the bodies' broadphase bounds may have changed, or bodies came or went.
  std::uint64_t bodyEpoch = 1;
  // Kept between steps so that a step allocates nothing.
  std::vector<physics::ColliderRecord*> stepTriggers;
  std::vector<std::pair<Ref<PhysicsCollider>, Ref<PhysicsCollider>>> stepEntries;
  std::vector<physics::WallRub> stepRubs;
  std::uint64_t nextOrder = 1;
};

}  // namespace rv
