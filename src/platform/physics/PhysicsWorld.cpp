#include "platform/physics/PhysicsWorld.h"

#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/physics/CarController.h"
#include "platform/physics/PhysicsWorld_local.h"
#include "platform/physics/WallCollider.h"

namespace rv {

using physics::BodyRecord;
using physics::ColliderRecord;
using physics::ToBt;
using physics::ToGlm;

namespace {

constexpr float kMinMass = 0.001f;
// Bullet's default margin is 4 cm; thin trigger gates and small parts get less, so that the margin
// never eats the shape.
constexpr float kMaxMargin = 0.04f;
constexpr float kMinHalfExtent = 0.001f;

struct Registration {
  Engine* engine;
  std::weak_ptr<PhysicsWorld> world;
};

std::vector<Registration>& Registry() {
  static std::vector<Registration> registry;
  return registry;
}

bool Finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

std::string Describe(const Component& c) {
  return std::string(c.TypeName()) + " on '" + c.gameObject().Name() + "'";
}

btTransform PoseOf(const Transform& t) {
  return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
}

/// The shape's own pose from its object's pose: the object's, moved by the scaled centre.
btTransform ShapePose(const btTransform& objectPose, const btVector3& offset) {
  return objectPose * btTransform(btQuaternion::getIdentity(), offset);
}

bool AabbOverlap(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin, const btVector3& bMax) {
  return aMin.x() <= bMax.x() && aMax.x() >= bMin.x() && aMin.y() <= bMax.y() && aMax.y() >= bMin.y() &&
         aMin.z() <= bMax.z() && aMax.z() >= bMin.z();
}

/// Penetration of two shapes at given poses, found by Bullet's narrow phase as a pair test does.
class OverlapResult : public btManifoldResult {
 public:
  OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
      : btManifoldResult(a, b) {
    m_closestPointDistanceThreshold = 0;
  }
  void addContactPoint(const btVector3& /*normalOnBInWorld*/, const btVector3& /*pointInWorld*/,
                       btScalar depth) override {
    if (depth < 0) {
      hit = true;
    }
  }
  bool hit = false;
};

/// The nearest solid hit of a ray, with the part of a compound body it hit.
struct QueryRayCallback : btCollisionWorld::ClosestRayResultCallback {
  QueryRayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object->hasContactResponse() && ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    part = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
  }
  int part = -1;
};

}  // namespace

// --- vehicle rays ----------------------------------------------------------------------------------

namespace {

/// The ground plane `plane` in the world: its upward normal and a point on it.
physics::WheelSurfaces::Plane PlaneInWorld(const btCollisionObject& plane) {
  const auto* shape = static_cast<const btStaticPlaneShape*>(plane.getCollisionShape());
  const btTransform& pose = plane.getWorldTransform();
  return {&plane, pose.getBasis() * shape->getPlaneNormal(),
          pose * (shape->getPlaneNormal() * shape->getPlaneConstant())};
}

/// Whether the ray from `from` to `to` crosses the ground plane `plane` (one end on either side), as
/// Bullet's ray test finds it: where along the ray (0 to 1), and the plane's normal on the ray's side.
bool CrossesPlane(const physics::WheelSurfaces::Plane& plane, const btVector3& from, const btVector3& to,
                  btScalar& fraction, btVector3& normal) {
  const btScalar fromSide = (from - plane.onPlane).dot(plane.up);
  const btScalar toSide = (to - plane.onPlane).dot(plane.up);
  if (fromSide * toSide >= 0) {
    return false;
  }
  fraction = fromSide / (fromSide - toSide);
  normal = fromSide > 0 ? plane.up : -plane.up;
  return true;
}

bool CrossesPlane(const btCollisionObject& plane, const btVector3& from, const btVector3& to, btScalar& fraction,
                  btVector3& normal) {
  return CrossesPlane(PlaneInWorld(plane), from, to, fraction, normal);
}

void SortWheelSurfaces(PhysicsWorld::Impl& w) {
  physics::WheelSurfaces& surfaces = w.wheelSurfaces;
  surfaces.planes.clear();
  surfaces.otherStatics = false;
  for (const auto& c : w.colliders) {
    if (!c->inWorld || c->trigger || c->body != nullptr || !c->object) {
      continue;
    }
    const btCollisionObject* object = c->object.get();
    if (!object->hasContactResponse() || object->getUserIndex2() == physics::kNoWheels) {
      continue;
    }
    if (object->getCollisionShape()->getShapeType() == STATIC_PLANE_PROXYTYPE) {
      surfaces.planes.push_back(PlaneInWorld(*object));
    } else {
      surfaces.otherStatics = true;
    }
  }
  surfaces.stale = false;
}

}  // namespace


void* physics::VehicleRaycaster::castRay(const btVector3& from, const btVector3& to,
                                         btVehicleRaycasterResult& result) {
  WheelSurfaces& surfaces = world_.wheelSurfaces;
  if (surfaces.stale) {
    SortWheelSurfaces(world_);
  }
  if (!surfaces.otherStatics) {
    return CastRayOnPlanesAndBodies(from, to, result);
  }
  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& a, const btVector3& b, const btCollisionObject& s)
        : ClosestRayResultCallback(a, b), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return object != &self && object->hasContactResponse() &&
             object->getUserIndex2() != physics::kNoWheels && ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject& self;
  } callback(from, to, self_);
  world_.world.rayTest(from, to, callback);
  if (!callback.hasHit()) {
    return nullptr;
  }
  result.m_hitPointInWorld = callback.m_hitPointWorld;
  result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
  result.m_distFraction = callback.m_closestHitFraction;
  // The vehicle only tests this for null: it drives on everything as on fixed ground.
  return const_cast<btCollisionObject*>(callback.m_collisionObject);
}

void* physics::VehicleRaycaster::CastRayOnPlanesAndBodies(const btVector3& from, const btVector3& to,
                                                          btVehicleRaycasterResult& result) {
  // The same hits the broadphase would find, without searching it: each ground plane crossed as
  // Bullet's ray test crosses it, then the other cars' bodies whose boxes the ray meets.
  const btCollisionObject* nearest = nullptr;
  btScalar nearestFraction = 1;
  btVector3 nearestNormal(0, 1, 0);
  for (const WheelSurfaces::Plane& plane : world_.wheelSurfaces.planes) {
    btScalar fraction;
    btVector3 normal;
    if (CrossesPlane(plane, from, to, fraction, normal) && fraction < nearestFraction) {
      nearestFraction = fraction;
      nearest = plane.object;
      nearestNormal = normal;
    }
  }
  // Set up only once a body's bounds are met, which most rays never do.
  std::optional<btCollisionWorld::ClosestRayResultCallback> bodies;
  std::optional<btTransform> fromPose;
  std::optional<btTransform> toPose;
  for (const btRigidBody* body : BodiesNear()) {
    // The bounds the broadphase holds for it, as the broadphase's own ray search would use them.
    const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
    btScalar param = bodies ? bodies->m_closestHitFraction : nearestFraction;
    btVector3 normal;
    if (!btRayAabb(from, to, proxy->m_aabbMin, proxy->m_aabbMax, param, normal)) {
      continue;
    }
    if (!bodies) {
      bodies.emplace(from, to);
      bodies->m_closestHitFraction = nearestFraction;
      fromPose.emplace(btQuaternion::getIdentity(), from);
      toPose.emplace(btQuaternion::getIdentity(), to);
    }
    btCollisionWorld::rayTestSingle(*fromPose, *toPose, const_cast<btRigidBody*>(body),
                                    body->getCollisionShape(), body->getWorldTransform(), *bodies);
  }
  if (bodies && bodies->hasHit()) {
    nearest = bodies->m_collisionObject;
    nearestFraction = bodies->m_closestHitFraction;
    nearestNormal = bodies->m_hitNormalWorld;
  }
  if (nearest == nullptr) {
    return nullptr;
  }
  result.m_hitPointInWorld.setInterpolate3(from, to, nearestFraction);
  result.m_hitNormalInWorld = nearestNormal.normalized();
  result.m_distFraction = nearestFraction;
  return const_cast<btCollisionObject*>(nearest);
}

const std::vector<const btRigidBody*>& physics::VehicleRaycaster::BodiesNear() {
  // A car's four rays of a step start at its mounts and reach no further than `reach_` from its
  // origin: the bodies whose bounds lie wholly outside that box (with a margin for rounding) cannot
  // be met by any of them, and are sorted out once for all four.
  const btVector3& origin = self_.getWorldTransform().getOrigin();
  if (nearEpoch_ == world_.bodyEpoch && origin == nearOrigin_) {
    return near_;
  }
  nearEpoch_ = world_.bodyEpoch;
  nearOrigin_ = origin;
  near_.clear();
  const btScalar reach = reach_ + btScalar(0.1);
  const btVector3 boxMin = origin - btVector3(reach, reach, reach);
  const btVector3 boxMax = origin + btVector3(reach, reach, reach);
  for (const auto& b : world_.bodies) {
    const btRigidBody* body = b->body.get();
    if (!b->inWorld || body == &self_ || !body->hasContactResponse() ||
        body->getUserIndex2() == physics::kNoWheels) {
      continue;
    }
    const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
    if (proxy == nullptr ||
        (reach_ >= 0 && !AabbOverlap(boxMin, boxMax, proxy->m_aabbMin, proxy->m_aabbMax))) {
      continue;
    }
    near_.push_back(body);
  }
  return near_;
}

// --- the world ------------------------------------------------------------------------------------

std::shared_ptr<PhysicsWorld> PhysicsWorld::Current() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) {
    return nullptr;
  }
  auto& registry = Registry();
  for (const Registration& r : registry) {
    if (r.engine == engine) {
      if (std::shared_ptr<PhysicsWorld> world = r.world.lock()) {
        return world;
      }
    }
  }
  registry.erase(std::remove_if(registry.begin(), registry.end(),
                                [](const Registration& r) { return r.world.expired(); }),
                 registry.end());
  auto world = std::make_shared<PhysicsWorld>(*engine);
  registry.push_back({engine, world});
  return world;
}

std::shared_ptr<PhysicsWorld> PhysicsWorld::For(const Component& component) {
  Engine* engine = Engine::Current();
  if (engine == nullptr || &engine->world() != &component.world()) {
    Log::Error("Physics: " + Describe(component) +
               " is not in the running engine's world; it is not simulated");
    return nullptr;
  }
  return Current();
}

PhysicsWorld* PhysicsWorld::Existing() {
  Engine* engine = Engine::Current();
  for (const Registration& r : Registry()) {
    if (r.engine == engine && !r.world.expired()) {
      return r.world.lock().get();
    }
  }
  return nullptr;
}

namespace {

/// Whether two boxes (full half extents, margins included) overlap: the separating axis test, exact
/// for boxes and far cheaper than the general convex search. `shrink` is taken off every half extent
/// first.
bool BoxesOverlap(const btBoxShape& boxA, const btTransform& poseA, const btBoxShape& boxB,
                  const btTransform& poseB, btScalar shrink) {
  const btVector3 ha = boxA.getHalfExtentsWithMargin() - btVector3(shrink, shrink, shrink);
  const btVector3 hb = boxB.getHalfExtentsWithMargin() - btVector3(shrink, shrink, shrink);
  const btMatrix3x3& A = poseA.getBasis();
  const btMatrix3x3& B = poseB.getBasis();
  // B's axes in A's frame, and the centres' offset in A's frame.
  btMatrix3x3 R = A.transposeTimes(B);
  const btVector3 t = A.transpose() * (poseB.getOrigin() - poseA.getOrigin());
  btMatrix3x3 absR;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      absR[i][j] = std::abs(R[i][j]) + 1e-6f;
    }
  }
  for (int i = 0; i < 3; ++i) {
    const btScalar rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
    if (std::abs(t[i]) > ha[i] + rb) {
      return false;
    }
  }
  for (int j = 0; j < 3; ++j) {
    const btScalar ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
    const btScalar d = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::abs(d) > ra + hb[j]) {
      return false;
    }
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
      const btScalar rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
      const btScalar d = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (std::abs(d) > ra + rb) {
        return false;
      }
    }
  }
  return true;
}

/// True when a box moving from `from` to `to` (as a sweep moves it: its centre in a straight line, its
/// turn about one axis) stays clear of the still box `other` at `pose` by more than `clearance` along
/// one of `other`'s axes the whole way. Along an axis the moving box reaches from its centre no
/// farther than it did at the start plus the angle turned times the sum of its half extents (each
/// of its axes moves at most that angle), so this never calls clear a pair that comes within
/// `clearance`.
bool SweptClearAlongAxes(const btBoxShape& box, const btTransform& from, const btTransform& to,
                         const btBoxShape& other, const btTransform& pose, btScalar clearance) {
  btVector3 axis;
  btScalar angle = 0;
  btTransformUtil::calculateDiffAxisAngle(from, to, axis, angle);
  if (!std::isfinite(angle)) {
    return false;
  }
  const btVector3 h = box.getHalfExtentsWithMargin();
  const btVector3 held = other.getHalfExtentsWithMargin();
  const btScalar turn = std::abs(angle) * (h.x() + h.y() + h.z());
  const btMatrix3x3& basis = pose.getBasis();
  const btMatrix3x3& start = from.getBasis();
  for (int k = 0; k < 3; ++k) {
    const btVector3 n = basis.getColumn(k);
    const btScalar reach = h.x() * std::abs(start.getColumn(0).dot(n)) +
                           h.y() * std::abs(start.getColumn(1).dot(n)) +
                           h.z() * std::abs(start.getColumn(2).dot(n)) + turn + clearance;
    const btScalar a = (from.getOrigin() - pose.getOrigin()).dot(n);
    const btScalar b = (to.getOrigin() - pose.getOrigin()).dot(n);
    if (std::min(a, b) - reach > held[k] || std::max(a, b) + reach < -held[k]) {
      return true;
    }
  }
  return false;
}

/// True when `object` is flat ground (a plane facing straight up) and `other`'s bounds lie wholly
/// above it by more than any contact could reach: their pair then has nothing to find.
bool HighAboveGround(const btCollisionObject& object, const btBroadphaseProxy& other) {
  if (object.getCollisionShape()->getShapeType() != STATIC_PLANE_PROXYTYPE) {
    return false;
  }
  const btTransform& pose = object.getWorldTransform();
  const auto* plane = static_cast<const btStaticPlaneShape*>(object.getCollisionShape());
  const btVector3 normal = pose.getBasis() * plane->getPlaneNormal();
  if (normal.y() < 0.9999f) {
    return false;
  }
  const btScalar height = (pose * (plane->getPlaneNormal() * plane->getPlaneConstant())).y();
  // Well past the contact breaking distance and the margins, which are centimetres.
  constexpr btScalar kClearance = 0.25f;
  return other.m_aabbMin.y() > height + kClearance;
}

/// Whether any leaf of `node`'s tree overlaps `volume`.
bool AnyLeafOverlaps(const btDbvtNode* node, const btDbvtVolume& volume) {
  if (node == nullptr || !Intersect(node->volume, volume)) {
    return false;
  }
  if (node->isleaf()) {
    return true;
  }
  return AnyLeafOverlaps(node->childs[0], volume) || AnyLeafOverlaps(node->childs[1], volume);
}

/// True when `object` is a static compound (a wall of boxes) none of whose parts comes near
/// `other`'s broadphase bounds (which hold its whole shape, this step's motion and the contact
/// distance): the compound search would find no pair of parts to test.
bool ClearOfStaticParts(const btCollisionObject& object, const btBroadphaseProxy& other) {
  if (!object.isStaticObject() || object.getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
    return false;
  }
  const btDbvt* tree = static_cast<const btCompoundShape*>(object.getCollisionShape())->getDynamicAabbTree();
  if (tree == nullptr || tree->m_root == nullptr) {
    return false;
  }
  btVector3 localMin;
  btVector3 localMax;
  btTransformAabb(other.m_aabbMin, other.m_aabbMax, 0, object.getWorldTransform().inverse(), localMin,
                  localMax);
  return !AnyLeafOverlaps(tree->m_root, btDbvtVolume::FromMM(localMin, localMax));
}

/// Whether the pair's search kept any contact from the last step.
bool HasContacts(const btBroadphasePair& pair) {
  if (pair.m_algorithm == nullptr) {
    return false;
  }
  btManifoldArray manifolds;
  pair.m_algorithm->getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i) {
    if (manifolds[i]->getNumContacts() > 0) {
      return true;
    }
  }
  return false;
}

// A car's body rides on its wheels' rays, clear of the ground; the ground plane's contact search
// (several tries a step, to rest a box flat) is skipped while the body's bounds are clear of it. Any
// contact kept from a step that touched is dropped, as the search would have dropped it.
void GroundAwareNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (HighAboveGround(*a, *pair.m_pProxy1) || HighAboveGround(*b, *pair.m_pProxy0)) {
    if (pair.m_algorithm != nullptr) {
      btManifoldArray manifolds;
      pair.m_algorithm->getAllContactManifolds(manifolds);
      for (int i = 0; i < manifolds.size(); ++i) {
        if (manifolds[i]->getNumContacts() > 0) {
          manifolds[i]->clearManifold();
        }
      }
    }
    return;
  }
  // A car beside a long wall is inside the wall's bounds but far from all its boxes most of the
  // time; with no contact to let go of, the compound search is skipped.
  if ((ClearOfStaticParts(*a, *pair.m_pProxy1) || ClearOfStaticParts(*b, *pair.m_pProxy0)) &&
      !HasContacts(pair)) {
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool IsFacedWall(const btCollisionObjectWrapper* wrap) {
  return wrap != nullptr && wrap->getCollisionObject()->getUserIndex() == physics::kStaticCollider &&
         wrap->getCollisionObject()->getUserIndex3() == physics::kFacedWall;
}

// A wall is a row of boxes, and a body sliding along it meets the end faces and edges where two
// boxes join, as if the wall had a seam to catch on: a glancing touch would then stop a car dead, and
// the top edge would lift it onto the wall. Every touch of a wall box is taken as a touch of its face
// instead, flat and level, pointing out of the side the body's centre is on: the body slides along
// the wall, and is never pushed up it.
bool SquareOffWallContact(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int /*part0*/,
                          int /*index0*/, const btCollisionObjectWrapper* wrap1, int /*part1*/,
                          int /*index1*/) {
  const bool wallIsB = IsFacedWall(wrap1);
  if (!wallIsB && !IsFacedWall(wrap0)) {
    return false;
  }
  const btCollisionObjectWrapper* wall = wallIsB ? wrap1 : wrap0;
  const btCollisionObjectWrapper* other = wallIsB ? wrap0 : wrap1;
  const btTransform& box = wall->getWorldTransform();
  // The boxes stand upright: their depth axis, local Z, is level.
  btVector3 face = box.getBasis().getColumn(2);
  face.setY(0);
  if (face.length2() < 1e-6f) {
    return false;
  }
  face.normalize();
  const btVector3 toBody = other->getCollisionObject()->getWorldTransform().getOrigin() - box.getOrigin();
  if (toBody.dot(face) < 0) {
    face = -face;
  }
  // The normal points from B to A.
  const btVector3 normal = wallIsB ? face : -face;
  point.m_normalWorldOnB = normal;
  point.m_distance1 = (point.m_positionWorldOnA - point.m_positionWorldOnB).dot(normal);
  return false;
}

// Friction at the point where a body presses a wall would lever a car round to face the wall and
// hold it there; the speed a wall takes is taken off at the body's centre instead, along the wall's
// face, so that it turns nothing. The pushes are the solver's impulses of the step just taken, the
// step's number `step`.
void ScrubAlongWalls(PhysicsWorld::Impl& w, btScalar dt, std::uint64_t step) {
  std::vector<physics::WallRub>& rubs = w.stepRubs;
  rubs.clear();
  const int manifolds = w.dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = w.dispatcher.getManifoldByIndexInternal(m);
    if (manifold->getNumContacts() == 0) {
      continue;
    }
    const btCollisionObject* wall = manifold->getBody1();
    const btCollisionObject* other = manifold->getBody0();
    // A contact's normal points from the manifold's second object to its first.
    btScalar outward = 1;
    if (wall->getUserIndex() != physics::kStaticCollider || wall->getUserIndex3() != physics::kFacedWall) {
      std::swap(wall, other);
      outward = -1;
    }
    if (wall->getUserIndex() != physics::kStaticCollider || wall->getUserIndex3() != physics::kFacedWall ||
        other->getUserIndex() != physics::kBody) {
      continue;
    }
    const auto* record = static_cast<const ColliderRecord*>(wall->getUserPointer());
    const auto* collider = dynamic_cast<const WallCollider*>(record->collider);
    auto* body = static_cast<BodyRecord*>(other->getUserPointer());
    if (collider == nullptr || (collider->scrub <= 0 && collider->rubDrag <= 0) ||
        body->body->isStaticOrKinematicObject()) {
      continue;
    }
    btScalar push = 0;
    btVector3 normal(0, 0, 0);
    for (int i = 0; i < manifold->getNumContacts(); ++i) {
      const btManifoldPoint& p = manifold->getContactPoint(i);
      if (p.getAppliedImpulse() > 0) {
        push += p.getAppliedImpulse();
        normal += p.m_normalWorldOnB * (p.getAppliedImpulse() * outward);
      }
    }
    if (push <= 0) {
      continue;
    }
    auto rub =
        std::find_if(rubs.begin(), rubs.end(), [&](const physics::WallRub& r) { return r.body == body; });
    if (rub == rubs.end()) {
      rub = rubs.insert(rubs.end(), physics::WallRub{body});
    }
    rub->push += push;
    rub->scrubbed += push * std::max(collider->scrub, 0.0f);
    rub->dragged += push * std::max(collider->rubDrag, 0.0f);
    rub->rampSeconds += push * std::max(collider->rubRampSeconds, 0.0f);
    rub->normal += normal;
  }
  const btScalar weight = w.world.getGravity().length();
  for (const physics::WallRub& rub : rubs) {
    BodyRecord& b = *rub.body;
    b.rubSeconds = b.rubStep + 1 == step ? b.rubSeconds + static_cast<float>(dt) : static_cast<float>(dt);
    b.rubStep = step;
    btVector3 normal = rub.normal;
    normal.setY(0);
    if (normal.length2() < 1e-12f) {
      continue;
    }
    normal.normalize();
    btRigidBody& body = *b.body;
    const btVector3 velocity = body.getLinearVelocity();
    btVector3 along = velocity - normal * velocity.dot(normal);
    along.setY(0);
    const btScalar speed = along.length();
    if (speed < 1e-4f) {
      continue;
    }
    // The rub drag comes in over the first rubRampSeconds of pressing, and in full only while the
    // wall presses the body as hard as its weight would, less as the square of a lighter press: a car
    // held to a barrier round a bend rubs; one that glances off it, or still leans on it lightly
    // after, barely does.
    const btScalar ramp =
        rub.rampSeconds > 0 ? std::min(btScalar(1), b.rubSeconds * rub.push / rub.rampSeconds) : btScalar(1);
    const btScalar press = rub.push * body.getInvMass() / dt;
    const btScalar firmness = weight > 0 ? std::min(btScalar(1), press / weight) : btScalar(1);
    const btScalar loss =
        std::min(speed, rub.scrubbed * body.getInvMass() +
                            (rub.dragged / rub.push) * ramp * firmness * firmness * dt * speed);
    body.setLinearVelocity(velocity - along * (loss / speed));
  }
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  gContactAddedCallback = SquareOffWallContact;
  impl_->dispatcher.setNearCallback(GroundAwareNearCallback);
  // One contact point a step lets a box landing flat on the ground plane rock and sink into it.
  impl_->config.setPlaneConvexMultipointIterations(3, 3);
  impl_->world.setGravity(btVector3(0, -9.81f, 0));
  // Static colliders moved by code update their own bounds (SyncStatics); Bullet need not refresh
  // every static box in the broadphase every step.
  impl_->world.setForceUpdateAllAabbs(false);
  subscription_ = engine_.physicsStep.Subscribe([this](float dt) { Step(dt); });
}

PhysicsWorld::~PhysicsWorld() {
  engine_.physicsStep.Withdraw(subscription_);
  // Components normally leave before the world goes; whatever is left is taken apart in order:
  // vehicles, then bodies, then colliders, then the Bullet world (the Impl's members, last first).
  for (CarController* car : impl_->cars) {
    car->ReleaseVehicle();
  }
  for (auto& b : impl_->bodies) {
    if (b->inWorld) {
      impl_->world.removeRigidBody(b->body.get());
    }
    b->rigidbody->SetRecord(nullptr);
  }
  for (auto& c : impl_->colliders) {
    if (c->inWorld) {
      impl_->world.removeCollisionObject(c->object.get());
    }
    c->collider->SetRecord(nullptr);
  }
}

glm::vec3 PhysicsWorld::Gravity() const {
  return ToGlm(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  if (!Finite(gravity)) {
    Log::Error("Physics: gravity must be finite; it stays as it was");
    return;
  }
  // Bodies that ignore gravity keep their own zero gravity: the world skips them.
  impl_->world.setGravity(ToBt(gravity));
}

// --- registration ---------------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody& rb) {
  if (rb.Record() != nullptr) {
    return;
  }
  auto record = std::make_unique<BodyRecord>();
  record->rigidbody = &rb;
  record->order = impl_->nextOrder++;
  btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, kMinMass), nullptr, &impl_->placeholder);
  record->body = std::make_unique<btRigidBody>(info);
  record->body->setUserPointer(record.get());
  record->body->setUserIndex(physics::kBody);
  btTransform pose = PoseOf(rb.transform());
  record->body->setWorldTransform(pose);
  record->body->setInterpolationWorldTransform(pose);
  record->body->setLinearVelocity(ToBt(rb.pendingVelocity_));
  record->body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
  record->body->setActivationState(DISABLE_DEACTIVATION);
  record->sweepStart = pose;
  rb.SetRecord(record.get());
  impl_->bodies.push_back(std::move(record));
  ++impl_->bodyEpoch;
  dirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  BodyRecord* record = rb.Record();
  if (record == nullptr) {
    return;
  }
  for (CarController* car : impl_->cars) {
    car->ReleaseVehicle(record->body.get());
  }
  if (record->inWorld) {
    impl_->world.removeRigidBody(record->body.get());
  }
  // The body's colliders stay registered and become static at the next resolve (or go too).
  for (auto& c : impl_->colliders) {
    if (c->body == record) {
      c->body = nullptr;
      c->posed = false;
    }
  }
  // Keep what the component reads once it has left the simulation.
  rb.pendingVelocity_ = ToGlm(record->body->getLinearVelocity());
  rb.pendingAngularVelocity_ = ToGlm(record->body->getAngularVelocity());
  rb.SetRecord(nullptr);
  auto& bodies = impl_->bodies;
  bodies.erase(std::find_if(bodies.begin(), bodies.end(), [&](const auto& b) { return b.get() == record; }));
  ++impl_->bodyEpoch;
  dirty_ = true;
}

void PhysicsWorld::AddCollider(PhysicsCollider& collider) {
  if (collider.Record() != nullptr) {
    return;
  }
  auto record = std::make_unique<ColliderRecord>();
  record->collider = &collider;
  record->order = impl_->nextOrder++;
  collider.SetRecord(record.get());
  impl_->colliders.push_back(std::move(record));
  dirty_ = true;
}

void PhysicsWorld::RemoveCollider(PhysicsCollider& collider) {
  ColliderRecord* record = collider.Record();
  if (record == nullptr) {
    return;
  }
  if (record->inWorld) {
    impl_->world.removeCollisionObject(record->object.get());
    record->inWorld = false;
  }
  impl_->wheelSurfaces.stale = true;
  impl_->rayIndex.stale = true;
  if (BodyRecord* body = record->body) {
    // The compound must not keep pointing at a shape about to be freed, not even until the next step.
    if (body->inWorld) {
      impl_->world.removeRigidBody(body->body.get());
      body->inWorld = false;
    }
    if (body->compound && record->shape) {
      body->compound->removeChildShape(record->shape.get());
    }
    body->body->setCollisionShape(&impl_->placeholder);
    body->needsInsert = true;
    body->shapeDirty = true;
    std::erase(body->colliders, record);
    std::erase(body->triggers, record);
  }
  for (auto& c : impl_->colliders) {
    std::erase(c->inside, record);
  }
  collider.SetRecord(nullptr);
  auto& colliders = impl_->colliders;
  colliders.erase(
      std::find_if(colliders.begin(), colliders.end(), [&](const auto& c) { return c.get() == record; }));
  dirty_ = true;
}

void PhysicsWorld::AddCar(CarController& car) {
  if (std::find(impl_->cars.begin(), impl_->cars.end(), &car) == impl_->cars.end()) {
    impl_->cars.push_back(&car);
  }
}

const std::vector<CarController*>& PhysicsWorld::Cars() const {
  return impl_->cars;
}

void PhysicsWorld::RemoveCar(CarController& car) {
  car.ReleaseVehicle();
  std::erase(impl_->cars, &car);
}

// --- building shapes and bodies -------------------------------------------------------------------

namespace {

/// Builds the collider's Bullet shape from its description and scale; false (and logged) when refused.
bool BuildShape(ColliderRecord& c, const ColliderShape& wanted, const glm::vec3& scale) {
  c.shape.reset();
  c.parts.clear();
  c.meshInterface.reset();
  c.meshIndices.clear();
  c.meshVertices.clear();
  c.shapeOffset = btVector3(0, 0, 0);
  c.built = wanted;
  c.builtScale = scale;
  c.hasShape = false;
  const glm::vec3 absScale = glm::abs(scale);
  switch (wanted.kind) {
    case ColliderShape::Kind::Box: {
      glm::vec3 half = glm::max(glm::abs(wanted.size) * absScale * 0.5f, glm::vec3(kMinHalfExtent));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      box->setMargin(std::min(kMaxMargin, 0.25f * std::min({half.x, half.y, half.z})));
      c.shape = std::move(box);
      c.shapeOffset = ToBt(wanted.center * scale);
      break;
    }
    case ColliderShape::Kind::Sphere: {
      float r =
          std::max(std::abs(wanted.radius) * std::max({absScale.x, absScale.y, absScale.z}), kMinHalfExtent);
      c.shape = std::make_unique<btSphereShape>(r);
      c.shapeOffset = ToBt(wanted.center * scale);
      break;
    }
    case ColliderShape::Kind::Plane:
      c.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
      break;
    case ColliderShape::Kind::Mesh: {
      const auto& vertices = *wanted.vertices;
      const auto& indices = *wanted.indices;
      const char* fault = nullptr;
      if (indices.empty() || indices.size() % 3 != 0) {
        fault = "needs three indices per triangle and at least one triangle";
      } else if (std::any_of(indices.begin(), indices.end(),
                             [&](std::uint32_t i) { return i >= vertices.size(); })) {
        fault = "has an index past the end of its vertices";
      } else if (std::any_of(vertices.begin(), vertices.end(),
                             [](const glm::vec3& v) { return !Finite(v); })) {
        fault = "has a vertex that is not a finite number";
      }
      if (fault != nullptr) {
        Log::Error("Physics: the mesh of " + Describe(*c.collider) + " " + fault +
                   "; it collides with nothing");
        return false;
      }
      c.meshIndices.assign(indices.begin(), indices.end());
      c.meshVertices.reserve(vertices.size() * 3);
      for (const glm::vec3& v : vertices) {
        glm::vec3 s = v * scale;
        c.meshVertices.insert(c.meshVertices.end(), {s.x, s.y, s.z});
      }
      c.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(c.meshIndices.size() / 3), c.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
          static_cast<int>(vertices.size()), c.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
      c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true);
      break;
    }
    case ColliderShape::Kind::Wall: {
      const auto& foot = *wanted.vertices;
      if (foot.size() < 2 ||
          std::any_of(foot.begin(), foot.end(), [](const glm::vec3& v) { return !Finite(v); }) ||
          !Finite(wanted.size)) {
        Log::Error("Physics: the wall of " + Describe(*c.collider) +
                   " needs two or more points, all finite numbers; it collides with nothing");
        return false;
      }
      const float thickness =
          std::max(std::abs(wanted.size.x) * std::max(absScale.x, absScale.z), 2.0f * kMinHalfExtent);
      const float height = std::max(std::abs(wanted.size.y) * absScale.y, 2.0f * kMinHalfExtent);
      const float backSign = wanted.size.z < 0.0f ? -1.0f : 1.0f;
      const glm::vec3 up(0.0f, 1.0f, 0.0f);
      // The compound's own tree of its boxes: a car near one stretch meets only the boxes beside it.
      auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(foot.size() - 1));
      for (std::size_t i = 0; i + 1 < foot.size(); ++i) {
        const glm::vec3 a = foot[i] * scale;
        const glm::vec3 b = foot[i + 1] * scale;
        glm::vec3 along = b - a;
        along.y = 0.0f;
        const float length = glm::length(along);
        if (length < 2.0f * kMinHalfExtent) {
          continue;
        }
        along /= length;
        const glm::vec3 right = glm::cross(up, along);
        // The face on the line, the depth behind it; the ends reach a centimetre past the points so
        // that neighbours meeting at an angle leave no slit on the face side.
        const glm::vec3 centre =
            (a + b) * 0.5f + up * (height * 0.5f) + right * (backSign * thickness * 0.5f);
        auto box =
            std::make_unique<btBoxShape>(btVector3(length * 0.5f + 0.01f, height * 0.5f, thickness * 0.5f));
        box->setMargin(std::min(kMaxMargin, 0.25f * std::min(thickness * 0.5f, height * 0.5f)));
        btMatrix3x3 basis(along.x, up.x, right.x, along.y, up.y, right.y, along.z, up.z, right.z);
        compound->addChildShape(btTransform(basis, ToBt(centre)), box.get());
        c.parts.push_back(std::move(box));
      }
      if (c.parts.empty()) {
        Log::Error("Physics: the wall of " + Describe(*c.collider) +
                   " has no stretch longer than a millimetre; it collides with nothing");
        return false;
      }
      c.shape = std::move(compound);
      break;
    }
  }
  c.hasShape = true;
  return true;
}

BodyRecord* OwnerOf(const PhysicsCollider& collider) {
  for (const Transform* t = &collider.transform(); t != nullptr; t = t->Parent()) {
    for (Rigidbody* rb : t->gameObject().GetComponents<Rigidbody>()) {
      if (rb->Record() != nullptr) {
        return rb->Record();
      }
    }
  }
  return nullptr;
}

}  // namespace

namespace {

/// Whether the collider's shape is still the one its record was built from: by its field bytes when
/// they are kept and unchanged, else by asking for the shape (and keeping the bytes when it is).
bool SameShape(ColliderRecord& c) {
  // The fields stay where they are for the collider's life, so where they lie is asked only once.
  if (!c.keptFields.empty() &&
      std::equal(c.keptFieldsAt, c.keptFieldsAt + c.keptFields.size(), c.keptFields.begin())) {
    return true;
  }
  if (c.collider->Shape() != c.built) {
    return false;
  }
  const auto [fields, size] = c.collider->ShapeFields();
  c.keptFieldsAt = static_cast<const unsigned char*>(fields);
  c.keptFields.assign(c.keptFieldsAt, c.keptFieldsAt + size);
  return true;
}

}  // namespace

void PhysicsWorld::Refresh() {
  // Whether a static collider's transform was set since its pose was read: without one, the sync
  // below would pass over every collider.
  bool statics = true;
  if (!dirty_) {
    statics = false;
    // Fields changed since the shapes were built count as a change of shape.
    for (const auto& c : impl_->colliders) {
      if (c->collider->isTrigger != c->trigger || !SameShape(*c)) {
        dirty_ = true;
        break;
      }
      if (c->body == nullptr) {
        // A still object's scale is read again only once its transform (or a parent's) was set.
        const std::uint64_t stamp = c->collider->transform().ChangeStamp();
        if (stamp != c->scaleStamp) {
          if (c->collider->transform().LossyScale() != c->builtScale) {
            dirty_ = true;
            break;
          }
          c->scaleStamp = stamp;
        }
        statics = statics || (c->object && !c->ignored && c->hasShape && (!c->posed || stamp != c->poseStamp));
      }
    }
  }
  if (dirty_) {
    Resolve();
    statics = true;
  }
  if (statics) {
    SyncStatics(false);
  } else {
    // What the sync would have found: every static collider posed, none moved.
    impl_->maybeUnposed = false;
  }
}

void PhysicsWorld::Resolve() {
  Impl& w = *impl_;
  dirty_ = false;
  w.wheelSurfaces.stale = true;
  w.rayIndex.stale = true;
  w.maybeUnposed = true;
  ++w.bodyEpoch;
  for (auto& cp : w.colliders) {
    cp->poseStamp = 0;
    cp->scaleStamp = 0;
  }
  auto takeOut = [&w](BodyRecord* b) {
    if (b != nullptr && b->inWorld) {
      w.world.removeRigidBody(b->body.get());
      b->inWorld = false;
    }
  };

  // 1. Which body each collider belongs to, and its shape.
  for (auto& cp : w.colliders) {
    ColliderRecord& c = *cp;
    PhysicsCollider& collider = *c.collider;
    BodyRecord* owner = OwnerOf(collider);
    ColliderShape wanted = collider.Shape();
    glm::vec3 scale = collider.transform().LossyScale();
    bool ignored = false;
    if (owner != nullptr &&
        (wanted.kind == ColliderShape::Kind::Plane || wanted.kind == ColliderShape::Kind::Mesh ||
         wanted.kind == ColliderShape::Kind::Wall)) {
      if (!c.ignored) {
        Log::Warning("Physics: " + Describe(collider) + " is static only; on a Rigidbody it is ignored");
      }
      ignored = true;
      owner = nullptr;
    } else if (collider.isTrigger && wanted.kind == ColliderShape::Kind::Plane) {
      if (!c.ignored) {
        Log::Warning("Physics: " + Describe(collider) + " cannot be a trigger; it is ignored");
      }
      ignored = true;
    }
    const bool trigger = collider.isTrigger;
    bool rebuild = !ignored && (!c.shapeTried || wanted != c.built || scale != c.builtScale);
    if (owner != c.body || ignored != c.ignored || trigger != c.trigger || rebuild) {
      if (c.body != nullptr) {
        c.body->shapeDirty = true;
      }
      if (owner != nullptr) {
        owner->shapeDirty = true;
      }
      c.posed = false;
    }
    if (c.inWorld && (rebuild || owner != nullptr || ignored || trigger)) {
      w.world.removeCollisionObject(c.object.get());
      c.inWorld = false;
    }
    if (rebuild) {
      // The old shape may sit in a body's compound: take the body out and off it first.
      if (c.body != nullptr && c.shape) {
        takeOut(c.body);
        c.body->body->setCollisionShape(&w.placeholder);
        if (c.body->compound) {
          c.body->compound->removeChildShape(c.shape.get());
        }
      }
      if (c.object) {
        c.object->setCollisionShape(nullptr);
      }
      BuildShape(c, wanted, scale);
      c.shapeTried = true;
      c.keptFields.clear();
    }
    if (trigger != c.trigger) {
      c.inside.clear();
    }
    c.ignored = ignored;
    c.trigger = trigger;
    c.body = owner;
    if (c.hasShape && !ignored && (owner == nullptr || trigger)) {
      // Static solids and all triggers have their own object; triggers never enter the Bullet world.
      if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserPointer(&c);
      }
      c.object->setCollisionShape(c.shape.get());
      c.object->setUserIndex(trigger ? physics::kTrigger : physics::kStaticCollider);
      c.object->setUserIndex2(c.collider->wheelsRoll ? 0 : physics::kNoWheels);
      const bool wall = wanted.kind == ColliderShape::Kind::Wall && !trigger;
      c.object->setUserIndex3(wall ? physics::kFacedWall : 0);
      c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                  (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0) |
                                  (wall ? btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK : 0));
    }
  }

  // 2. Bodies whose colliders changed get a new compound shape.
  for (auto& bp : w.bodies) {
    BodyRecord& b = *bp;
    if (!b.shapeDirty) {
      continue;
    }
    b.shapeDirty = false;
    takeOut(&b);
    b.colliders.clear();
    b.triggers.clear();
    for (auto& cp : w.colliders) {
      if (cp->body == &b && cp->hasShape && !cp->ignored) {
        (cp->trigger ? b.triggers : b.colliders).push_back(cp.get());
      }
    }
    btTransform inverse = PoseOf(b.rigidbody->transform()).inverse();
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.colliders.size()));
    for (ColliderRecord* c : b.colliders) {
      c->local = inverse * ShapePose(PoseOf(c->collider->transform()), c->shapeOffset);
      compound->addChildShape(c->local, c->shape.get());
    }
    for (ColliderRecord* c : b.triggers) {
      c->local = inverse * ShapePose(PoseOf(c->collider->transform()), c->shapeOffset);
    }
    b.body->setCollisionShape(b.colliders.empty() ? static_cast<btCollisionShape*>(&w.placeholder)
                                                  : compound.get());
    b.compound = std::move(compound);
    b.needsInsert = true;
  }
}

void PhysicsWorld::SyncStatics(bool onlyNew) {
  Impl& w = *impl_;
  if (onlyNew && !w.maybeUnposed) {
    return;
  }
  bool unposedLeft = false;
  for (auto& cp : w.colliders) {
    ColliderRecord& c = *cp;
    if (!c.object || c.body != nullptr || c.ignored || !c.hasShape || (onlyNew && c.posed)) {
      continue;
    }
    const Transform& t = c.collider->transform();
    // A track's colliders stand still: nothing set their transforms, so nothing to read.
    const std::uint64_t stamp = t.ChangeStamp();
    if (c.posed && stamp == c.poseStamp) {
      continue;
    }
    glm::vec3 p = t.Position();
    glm::quat q = t.Rotation();
    if (c.posed && p == c.syncedPosition && q == c.syncedRotation) {
      c.poseStamp = stamp;
      continue;
    }
    if (!Finite(p) || !Finite(q)) {
      unposedLeft = unposedLeft || !c.posed;
      continue;
    }
    c.syncedPosition = p;
    c.syncedRotation = q;
    c.posed = true;
    c.poseStamp = stamp;
    w.wheelSurfaces.stale = true;
    w.rayIndex.stale = true;
    c.pose = ShapePose(PoseOf(t), c.shapeOffset);
    c.object->setWorldTransform(c.pose);
    c.shape->getAabb(c.pose, c.aabbMin, c.aabbMax);
    if (!c.trigger) {
      if (!c.inWorld) {
        // Asleep to Bullet: its bounds are refreshed here when it moves, not by Bullet every step
        // (which refreshes the bounds of every awake object, static or not).
        c.object->setActivationState(ISLAND_SLEEPING);
        w.world.addCollisionObject(c.object.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        c.inWorld = true;
      } else {
        w.world.updateSingleAabb(c.object.get());
      }
    }
  }
  w.maybeUnposed = unposedLeft;
}

float physics::UsableMass(float mass) {
  return std::max(std::isfinite(mass) ? mass : 1.0f, kMinMass);
}

void physics::SyncMass(BodyRecord& b) {
  const float mass = UsableMass(b.rigidbody->mass);
  if (mass == b.appliedMass) {
    return;
  }
  btRigidBody& body = *b.body;
  btVector3 inertia(0, 0, 0);
  if (!b.appliedKinematic) {
    if (b.colliders.empty()) {
      inertia = btVector3(1, 1, 1) * (0.1f * mass);
    } else {
      body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    }
  }
  body.setMassProps(b.appliedKinematic ? 0.0f : mass, inertia);
  body.updateInertiaTensor();
  b.appliedMass = mass;
}

namespace {

/// Hands the component's settings to Bullet, putting the body (back) into the world when its shape or
/// kind changed.
void ApplySettings(PhysicsWorld::Impl& w, BodyRecord& b, float dt) {
  Rigidbody& rb = *b.rigidbody;
  btRigidBody& body = *b.body;
  const bool kinematic = rb.isKinematic;
  if (b.needsInsert || !b.settingsApplied || kinematic != b.appliedKinematic) {
    if (b.inWorld) {
      w.world.removeRigidBody(&body);
      b.inWorld = false;
    }
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (kinematic) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    if (b.colliders.empty()) {
      flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    body.setCollisionFlags(flags);
    b.appliedKinematic = kinematic;
    b.appliedMass = -1.0f;
    physics::SyncMass(b);
    body.setActivationState(DISABLE_DEACTIVATION);
    w.world.addRigidBody(&body);
    b.inWorld = true;
    b.needsInsert = false;
    // The swept sphere's size follows the shape.
    b.detectionApplied = false;
    b.appliedDragStep = -1.0f;
    b.settingsApplied = true;
  }
  physics::SyncMass(b);
  if (rb.useGravity != b.appliedGravity) {
    if (rb.useGravity) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(w.world.getGravity());
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
    b.appliedGravity = rb.useGravity;
  }
  if (rb.drag != b.appliedDrag || rb.angularDrag != b.appliedAngularDrag || dt != b.appliedDragStep) {
    // Bullet scales the velocity by (1 - d)^dt each step; pick d so that a step keeps 1 - drag * dt of it.
    auto damping = [dt](float drag) {
      if (!(drag > 0.0f) || dt <= 0.0f) {
        return 0.0f;
      }
      float kept = 1.0f - drag * dt;
      return kept <= 0.0f ? 1.0f : 1.0f - std::pow(kept, 1.0f / dt);
    };
    body.setDamping(damping(rb.drag), damping(rb.angularDrag));
    b.appliedDrag = rb.drag;
    b.appliedAngularDrag = rb.angularDrag;
    b.appliedDragStep = dt;
  }
  RigidbodyConstraints c = rb.EffectiveConstraints();
  if (c != b.appliedConstraints) {
    auto free = [c](RigidbodyConstraints flag) { return Any(c & flag) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                   free(RigidbodyConstraints::FreezePositionY),
                                   free(RigidbodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                    free(RigidbodyConstraints::FreezeRotationY),
                                    free(RigidbodyConstraints::FreezeRotationZ)));
    b.appliedConstraints = c;
  }
  if (Any(c)) {
    // Factors stop forces and contacts from moving a frozen axis; the speed it already had goes too.
    body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
    body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
  }
  if (!b.detectionApplied || rb.collisionDetection != b.appliedDetection) {
    if (rb.collisionDetection == CollisionDetection::Continuous && !b.colliders.empty()) {
      btVector3 aabbMin;
      btVector3 aabbMax;
      body.getCollisionShape()->getAabb(btTransform::getIdentity(), aabbMin, aabbMax);
      btVector3 half = (aabbMax - aabbMin) * 0.5f;
      float smallest = std::max(std::min({half.x(), half.y(), half.z()}), 0.01f);
      body.setCcdMotionThreshold(smallest);
      body.setCcdSweptSphereRadius(smallest * 0.9f);
    } else {
      body.setCcdMotionThreshold(0);
      body.setCcdSweptSphereRadius(0);
    }
    b.appliedDetection = rb.collisionDetection;
    b.detectionApplied = true;
  }
}

}  // namespace

// --- stepping -------------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
  if (!(dt > 0.0f)) {
    return;
  }
  // A trigger call may destroy the last physics component; the world must outlive this step.
  std::shared_ptr<PhysicsWorld> keepAlive = weak_from_this().lock();
  Impl& w = *impl_;
  // Static colliders and triggers moved by code take their new places here too.
  Refresh();

  // Cars first: a start hold adds frozen axes that the bodies' settings below hand to Bullet.
  for (CarController* car : w.cars) {
    car->PreStep(dt);
  }

  // Bodies: settings, then poses set by code.
  for (auto& bp : w.bodies) {
    BodyRecord& b = *bp;
    ApplySettings(w, b, dt);
    btRigidBody& body = *b.body;
    const Transform& t = b.rigidbody->transform();
    glm::vec3 p = t.Position();
    glm::quat q = t.Rotation();
    bool moved = !b.posed || p != b.syncedPosition || q != b.syncedRotation;
    if (moved && (!Finite(p) || !Finite(q))) {
      if (!b.warnedBadPose) {
        Log::Error("Physics: " + Describe(*b.rigidbody) +
                   " was moved to a pose that is not a number; ignored");
        b.warnedBadPose = true;
      }
      moved = false;
    }
    b.sweepStart = body.getWorldTransform();
    b.placedThisStep = b.rigidbody->TakePlacement();
    if (moved) {
      btTransform pose(ToBt(q), ToBt(p));
      if (!b.rigidbody->isKinematic || !b.posed) {
        // A teleport, not a journey: nothing between the old and the new place is passed through.
        body.setInterpolationWorldTransform(pose);
        b.sweepStart = pose;
      }
      body.setWorldTransform(pose);
      b.syncedPosition = p;
      b.syncedRotation = q;
      b.posed = true;
    }
    for (ColliderRecord* c : b.colliders) {
      c->sweepStart = b.sweepStart * c->local;
    }
  }

  ++w.bodyEpoch;
  for (CarController* car : w.cars) {
    car->Drive(dt);
  }
  w.world.stepSimulation(dt, 0, dt);
  ScrubAlongWalls(w, dt, stepCount_ + 1);
  ++w.bodyEpoch;
  RecordContacts();

  for (auto& bp : w.bodies) {
    BodyRecord& b = *bp;
    const btTransform& pose = b.body->getWorldTransform();
    if (!b.rigidbody->isKinematic) {
      Transform& t = b.rigidbody->transform();
      t.SetPosition(ToGlm(pose.getOrigin()));
      t.SetRotation(ToGlm(pose.getRotation()));
      b.syncedPosition = t.Position();
      b.syncedRotation = t.Rotation();
    }
    for (ColliderRecord* c : b.colliders) {
      c->pose = pose * c->local;
    }
    for (ColliderRecord* c : b.triggers) {
      c->pose = pose * c->local;
      c->object->setWorldTransform(c->pose);
      c->shape->getAabb(c->pose, c->aabbMin, c->aabbMax);
    }
  }
  const bool poseWheelVisuals = engine_.FramesDrawn();
  for (CarController* car : w.cars) {
    car->PostStep(poseWheelVisuals);
  }
  ++stepCount_;

  // Trigger entries: a body's collider enters a trigger when it overlaps it at the end of the step
  // without having overlapped it at the end of the last one, or when it swept through it during the
  // step (a thin gate passed at speed). Raised after the scan, so that trigger calls that move,
  // disable or destroy things cannot disturb it.
  std::vector<ColliderRecord*>& triggers = w.stepTriggers;
  triggers.clear();
  for (auto& cp : w.colliders) {
    if (cp->trigger && cp->object && cp->hasShape && !cp->ignored && (cp->posed || cp->body)) {
      triggers.push_back(cp.get());
    }
  }
  if (triggers.empty()) {
    return;
  }
  auto& entries = w.stepEntries;
  entries.clear();
  for (auto& bp : w.bodies) {
    BodyRecord& b = *bp;
    for (ColliderRecord* c : b.colliders) {
      btVector3 startMin;
      btVector3 startMax;
      btVector3 endMin;
      btVector3 endMax;
      c->shape->getAabb(c->sweepStart, startMin, startMax);
      c->shape->getAabb(c->pose, endMin, endMax);
      btVector3 sweptMin = startMin;
      btVector3 sweptMax = startMax;
      sweptMin.setMin(endMin);
      sweptMax.setMax(endMax);
      for (ColliderRecord* t : triggers) {
        if (t->body == &b) {
          continue;
        }
        const bool near = AabbOverlap(sweptMin, sweptMax, t->aabbMin, t->aabbMax);
        if (!near && t->inside.empty()) {
          // Apart all step long, and nothing inside it to let go: nothing can change.
          continue;
        }
        auto it = std::find(t->inside.begin(), t->inside.end(), c);
        bool wasInside = it != t->inside.end();
        bool nowInside = false;
        bool passed = false;
        if (near) {
          btCollisionObjectWrapper a(nullptr, c->shape.get(), b.body.get(), c->pose, -1, -1);
          btCollisionObjectWrapper g(nullptr, t->shape.get(), t->object.get(), t->pose, -1, -1);
          const bool boxes = c->shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
                             t->shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
          const auto* boxC = boxes ? static_cast<const btBoxShape*>(c->shape.get()) : nullptr;
          const auto* boxT = boxes ? static_cast<const btBoxShape*>(t->shape.get()) : nullptr;
          if (boxes && !BoxesOverlap(*boxC, c->pose, *boxT, t->pose, 0.0f)) {
            // Two boxes apart: the general search below would find them apart too (its boxes have
            // rounded corners inside these).
          } else if (boxes &&
                     BoxesOverlap(*boxC, c->pose, *boxT, t->pose, boxC->getMargin() + boxT->getMargin())) {
            // Their cores overlap: so do the rounded boxes around them.
            nowInside = true;
          } else if (AabbOverlap(endMin, endMax, t->aabbMin, t->aabbMax)) {
            if (btCollisionAlgorithm* algorithm =
                    w.dispatcher.findAlgorithm(&a, &g, nullptr, BT_CLOSEST_POINT_ALGORITHMS)) {
              OverlapResult result(&a, &g);
              algorithm->processCollision(&a, &g, w.world.getDispatchInfo(), &result);
              algorithm->~btCollisionAlgorithm();
              w.dispatcher.freeCollisionAlgorithm(algorithm);
              nowInside = result.hit;
            }
          }
          // Two boxes kept apart all step along one of the trigger's axes (a car before or past a
          // gate it has not crossed) cannot meet: the sweep, which reports a meeting within a
          // millimetre, would find nothing.
          if (!nowInside && !wasInside && c->shape->isConvex() &&
              !(boxes && SweptClearAlongAxes(*boxC, c->sweepStart, c->pose, *boxT, t->pose, 0.02f))) {
            btCollisionWorld::ClosestConvexResultCallback sweep(c->sweepStart.getOrigin(),
                                                                c->pose.getOrigin());
            btCollisionWorld::objectQuerySingle(static_cast<const btConvexShape*>(c->shape.get()),
                                                c->sweepStart, c->pose, t->object.get(), t->shape.get(),
                                                t->pose, sweep, 0);
            passed = sweep.hasHit();
          }
        }
        if (nowInside && !wasInside) {
          t->inside.push_back(c);
        } else if (!nowInside && wasInside) {
          t->inside.erase(it);
        }
        if ((nowInside || passed) && !wasInside && !b.placedThisStep) {
          entries.emplace_back(t->collider, c->collider);
        }
      }
    }
  }
  // Swapped out while told, so that nothing a trigger call does can change the list under the loop;
  // swapped back after, so that its room is kept for the next step.
  std::vector<std::pair<Ref<PhysicsCollider>, Ref<PhysicsCollider>>> told;
  told.swap(entries);
  for (auto& [triggerRef, otherRef] : told) {
    PhysicsCollider* trigger = triggerRef.Get();
    PhysicsCollider* other = otherRef.Get();
    // An earlier call this step may have switched either off or destroyed it: nothing is told about
    // what is gone.
    auto gone = [](PhysicsCollider* c) {
      return c == nullptr || c->Record() == nullptr || !c->IsActiveAndEnabled() || c->Destroyed() ||
             c->gameObject().DestroyPending();
    };
    if (gone(trigger) || gone(other)) {
      continue;
    }
    engine_.world().RaiseTriggerEnter(*trigger, *other);
  }
  told.clear();
  if (entries.empty()) {
    entries.swap(told);
  }
}

// --- contact reports --------------------------------------------------------------------------------

void PhysicsWorld::ReportContacts(bool on, float contactImpulseThreshold) {
  reportContacts_ = on;
  contactThreshold_ = std::max(0.0f, contactImpulseThreshold);
  if (!on) {
    contacts_.clear();
  }
}

std::vector<PhysicsContact> PhysicsWorld::TakeContacts() {
  std::vector<PhysicsContact> taken;
  taken.swap(contacts_);
  return taken;
}

void PhysicsWorld::RecordContacts() {
  if (!reportContacts_) {
    return;
  }
  btCollisionDispatcher& dispatcher = impl_->dispatcher;
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds && contacts_.size() < kMaxReportedContacts; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    const btCollisionObject* a = manifold->getBody0();
    const btCollisionObject* b = manifold->getBody1();
    // Reported from a body's side: with a static collider the body comes first.
    if (a->getUserIndex() != physics::kBody) {
      std::swap(a, b);
    }
    if (a->getUserIndex() != physics::kBody ||
        (b->getUserIndex() != physics::kBody && b->getUserIndex() != physics::kStaticCollider)) {
      continue;
    }
    float impulse = 0.0f;
    btVector3 point(0, 0, 0);
    btVector3 normal(0, 0, 0);
    for (int i = 0; i < manifold->getNumContacts(); ++i) {
      const btManifoldPoint& p = manifold->getContactPoint(i);
      const float pushed = p.getAppliedImpulse();
      if (pushed <= 0.0f) {
        continue;
      }
      impulse += pushed;
      // Weighted by impulse: the point where the hardest push was.
      point += pushed * (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5);
      normal += pushed * p.m_normalWorldOnB;
    }
    if (impulse <= contactThreshold_ || impulse <= 0.0f) {
      continue;
    }
    PhysicsContact contact;
    contact.body = static_cast<BodyRecord*>(a->getUserPointer())->rigidbody;
    if (b->getUserIndex() == physics::kBody) {
      contact.otherBody = static_cast<BodyRecord*>(b->getUserPointer())->rigidbody;
    } else {
      contact.otherCollider = static_cast<ColliderRecord*>(b->getUserPointer())->collider;
    }
    contact.point = ToGlm(point / impulse);
    // Bullet's normal points at body 0 from body 1; turned round when the body was body 1.
    const btVector3 towardsBody = a == manifold->getBody0() ? normal : -normal;
    contact.normal =
        towardsBody.length2() > 0 ? ToGlm(towardsBody.normalized()) : glm::vec3(0.0f, 1.0f, 0.0f);
    contact.impulse = impulse;
    contacts_.push_back(std::move(contact));
  }
}

// --- queries ----------------------------------------------------------------------------------------

namespace {

void BuildStaticRayIndex(PhysicsWorld::Impl& w) {
  using Index = physics::StaticRayIndex;
  Index& index = w.rayIndex;
  index.stale = false;
  index.cells.clear();
  index.parts.clear();
  index.everywhere.clear();
  index.planes.clear();
  index.objects = 0;
  index.columns = 0;
  index.rows = 0;
  auto cells = [](btScalar from, btScalar to) { return (to - from) / Index::kCell; };
  std::vector<int> sorted;
  btScalar lowX = BT_LARGE_FLOAT, lowZ = BT_LARGE_FLOAT, highX = -BT_LARGE_FLOAT, highZ = -BT_LARGE_FLOAT;
  auto add = [&](const btCollisionObject* object, int child, const btVector3& aabbMin, const btVector3& aabbMax) {
    const int at = static_cast<int>(index.parts.size());
    index.parts.push_back({object, child, aabbMin, aabbMax});
    if (!(cells(aabbMin.x(), aabbMax.x()) < Index::kMaxSpan) || !(cells(aabbMin.z(), aabbMax.z()) < Index::kMaxSpan)) {
      index.everywhere.push_back(at);
      return;
    }
    sorted.push_back(at);
    lowX = std::min(lowX, aabbMin.x());
    lowZ = std::min(lowZ, aabbMin.z());
    highX = std::max(highX, aabbMax.x());
    highZ = std::max(highZ, aabbMax.z());
  };
  for (const auto& c : w.colliders) {
    if (!c->inWorld || c->trigger || c->body != nullptr || !c->object) {
      continue;
    }
    const btCollisionObject* object = c->object.get();
    const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    if (proxy == nullptr) {
      continue;
    }
    ++index.objects;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() == STATIC_PLANE_PROXYTYPE) {
      index.planes.push_back(object);
    } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      // Each box held on its own bounds, in the world.
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        btVector3 aabbMin, aabbMax;
        compound->getChildShape(i)->getAabb(object->getWorldTransform() * compound->getChildTransform(i), aabbMin,
                                            aabbMax);
        add(object, i, aabbMin, aabbMax);
      }
    } else {
      add(object, -1, proxy->m_aabbMin, proxy->m_aabbMax);
    }
  }
  index.seen.assign(index.parts.size(), 0);
  index.query = 0;
  if (sorted.empty()) {
    return;
  }
  index.originX = lowX;
  index.originZ = lowZ;
  index.columns = static_cast<long long>(cells(lowX, highX)) + 1;
  index.rows = static_cast<long long>(cells(lowZ, highZ)) + 1;
  index.cells.resize(static_cast<std::size_t>(index.columns * index.rows));
  for (int at : sorted) {
    const Index::Part& part = index.parts[static_cast<std::size_t>(at)];
    const auto x0 = static_cast<long long>(cells(index.originX, part.aabbMin.x()));
    const auto x1 = static_cast<long long>(cells(index.originX, part.aabbMax.x()));
    const auto z0 = static_cast<long long>(cells(index.originZ, part.aabbMin.z()));
    const auto z1 = static_cast<long long>(cells(index.originZ, part.aabbMax.z()));
    for (long long z = std::max(z0, 0LL); z <= std::min(z1, index.rows - 1); ++z) {
      for (long long x = std::max(x0, 0LL); x <= std::min(x1, index.columns - 1); ++x) {
        index.cells[static_cast<std::size_t>(z * index.columns + x)].push_back(at);
      }
    }
  }
}

/// The nearest solid hit of a short ray without the broadphase: the planes crossed (by a sum, as the
/// wheel rays cross them), the static parts in the ray's cells and those in none whose bounds it
/// crosses (each tested as Bullet tests it, a wall box as the wall's own search would), and the
/// bodies. False (nothing tested) for a ray too long for the cells, or a world holding objects the
/// index does not know: the caller searches the broadphase then.
bool RayTestNearby(PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& callback) {
  using Index = physics::StaticRayIndex;
  if (w.rayIndex.stale) {
    BuildStaticRayIndex(w);
  }
  Index& index = w.rayIndex;
  std::size_t known = index.objects;
  for (const auto& b : w.bodies) {
    known += b->inWorld ? 1 : 0;
  }
  if (known != static_cast<std::size_t>(w.world.getNumCollisionObjects())) {
    return false;
  }
  const btScalar minX = std::min(from.x(), to.x()), maxX = std::max(from.x(), to.x());
  const btScalar minZ = std::min(from.z(), to.z()), maxZ = std::max(from.z(), to.z());
  if (!((maxX - minX) / Index::kCell < Index::kMaxSpan) || !((maxZ - minZ) / Index::kCell < Index::kMaxSpan)) {
    return false;
  }
  for (const btCollisionObject* plane : index.planes) {
    if (!callback.needsCollision(const_cast<btBroadphaseProxy*>(plane->getBroadphaseHandle()))) {
      continue;
    }
    btScalar fraction;
    btVector3 normal;
    if (CrossesPlane(*plane, from, to, fraction, normal) && fraction < callback.m_closestHitFraction) {
      btCollisionWorld::LocalRayResult result(plane, nullptr, normal, fraction);
      callback.addSingleResult(result, true);
    }
  }
  const btTransform fromPose(btQuaternion::getIdentity(), from);
  const btTransform toPose(btQuaternion::getIdentity(), to);
  // The ray's own bounds first: a part or body apart from them it cannot cross (both ends lie
  // beyond the same face, which is where the ray-box test gives up too).
  btVector3 rayMin = from;
  btVector3 rayMax = from;
  rayMin.setMin(to);
  rayMax.setMax(to);
  if (++index.query == 0) {
    // Once in four billion rays the count starts again, and so do the marks.
    std::fill(index.seen.begin(), index.seen.end(), 0U);
    index.query = 1;
  }
  auto test = [&](int at) {
    Index::Part& part = index.parts[static_cast<std::size_t>(at)];
    if (!AabbOverlap(rayMin, rayMax, part.aabbMin, part.aabbMax) || index.seen[static_cast<std::size_t>(at)] == index.query) {
      return;
    }
    index.seen[static_cast<std::size_t>(at)] = index.query;
    btScalar param = 1;
    btVector3 normal;
    if (callback.m_closestHitFraction == 0 || !btRayAabb(from, to, part.aabbMin, part.aabbMax, param, normal) ||
        !callback.needsCollision(const_cast<btBroadphaseProxy*>(part.object->getBroadphaseHandle()))) {
      return;
    }
    auto* object = const_cast<btCollisionObject*>(part.object);
    if (part.child < 0) {
      btCollisionWorld::rayTestSingle(fromPose, toPose, object, object->getCollisionShape(),
                                      object->getWorldTransform(), callback);
      return;
    }
    const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    const btTransform childPose = object->getWorldTransform() * compound->getChildTransform(part.child);
    const btCollisionObjectWrapper wrap(nullptr, compound->getChildShape(part.child), object, childPose, -1,
                                        part.child);
    btCollisionWorld::rayTestSingleInternal(fromPose, toPose, &wrap, callback);
  };
  for (int at : index.everywhere) {
    test(at);
  }
  if (index.columns > 0) {
    const auto x0 = std::max(static_cast<long long>(std::floor((minX - index.originX) / Index::kCell)), 0LL);
    const auto x1 =
        std::min(static_cast<long long>(std::floor((maxX - index.originX) / Index::kCell)), index.columns - 1);
    const auto z0 = std::max(static_cast<long long>(std::floor((minZ - index.originZ) / Index::kCell)), 0LL);
    const auto z1 =
        std::min(static_cast<long long>(std::floor((maxZ - index.originZ) / Index::kCell)), index.rows - 1);
    for (long long z = z0; z <= z1; ++z) {
      for (long long x = x0; x <= x1; ++x) {
        for (int at : index.cells[static_cast<std::size_t>(z * index.columns + x)]) {
          test(at);
        }
      }
    }
  }
  for (const auto& b : w.bodies) {
    const btRigidBody* body = b->body.get();
    const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
    btScalar param = 1;
    btVector3 normal;
    if (!b->inWorld || proxy == nullptr || !AabbOverlap(rayMin, rayMax, proxy->m_aabbMin, proxy->m_aabbMax) ||
        callback.m_closestHitFraction == 0 || !callback.needsCollision(const_cast<btBroadphaseProxy*>(proxy)) ||
        !btRayAabb(from, to, proxy->m_aabbMin, proxy->m_aabbMax, param, normal)) {
      continue;
    }
    btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btRigidBody*>(body), body->getCollisionShape(),
                                    body->getWorldTransform(), callback);
  }
  return true;
}

}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit* hit) const {
  float length = glm::length(direction);
  if (!(length > 0.0f) || !(maxDistance > 0.0f) || !Finite(origin) || !std::isfinite(length)) {
    return false;
  }
  // Only what is new since the last step: a full refresh reads every collider's transform.
  auto* self = const_cast<PhysicsWorld*>(this);
  self->ResolveIfDirty();
  self->SyncStatics(true);
  glm::vec3 dir = direction / length;
  btVector3 from = ToBt(origin);
  btVector3 to = ToBt(origin + dir * std::min(maxDistance, 1e6f));
  QueryRayCallback callback(from, to);
  if (!RayTestNearby(*impl_, from, to, callback)) {
    impl_->world.rayTest(from, to, callback);
  }
  if (!callback.hasHit()) {
    return false;
  }
  if (hit != nullptr) {
    *hit = RaycastHit{};
    hit->point = ToGlm(callback.m_hitPointWorld);
    hit->normal = glm::normalize(ToGlm(callback.m_hitNormalWorld));
    hit->distance = glm::length(hit->point - origin);
    const btCollisionObject* object = callback.m_collisionObject;
    if (object->getUserIndex() == physics::kBody) {
      auto* body = static_cast<BodyRecord*>(object->getUserPointer());
      hit->rigidbody = body->rigidbody;
      if (callback.part >= 0 && static_cast<std::size_t>(callback.part) < body->colliders.size()) {
        hit->collider = body->colliders[static_cast<std::size_t>(callback.part)]->collider;
      }
    } else if (object->getUserIndex() == physics::kStaticCollider) {
      hit->collider = static_cast<ColliderRecord*>(object->getUserPointer())->collider;
    }
  }
  return true;
}

}  // namespace rv
