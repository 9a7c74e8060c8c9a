#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Collider.h"
#include "platform/physics/NotCopied.h"

namespace rv {

class PhysicsWorld;
class Rigidbody;
namespace physics {
struct ColliderRecord;
}  // namespace physics

/// What a collider's shape is, in the collider object's own axes before its scale; the physics world
/// builds (and rebuilds, when this changes) the Bullet shape from it.
struct ColliderShape {
  enum class Kind { Box, Sphere, Plane, Mesh, Wall };
  Kind kind = Kind::Box;
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};  ///< box: full edge lengths; wall: thickness, height, +1 back to the right or -1
  float radius = 0.5f;   ///< sphere
  const std::vector<glm::vec3>* vertices = nullptr;  ///< mesh; wall: its foot
  const std::vector<std::uint32_t>* indices = nullptr;
  std::uint64_t meshVersion = 0;

  bool operator==(const ColliderShape& other) const = default;
};

/// Base of the physics layer's colliders. A collider belongs to the nearest Rigidbody on its object or
/// its parents; one with no body is static ground or scenery. A trigger (isTrigger) is not solid: when
/// a collider of a body enters it, the engine's trigger-entered call is raised once for that entry,
/// with this collider as the trigger. Colliders of static objects never enter triggers.
class PhysicsCollider : public Collider {
 public:
  virtual ColliderShape Shape() const = 0;
  /// The bytes of this collider's own fields that Shape() is made from, when they lie together
  /// (empty when they do not): while those bytes stay as they were, the shape has not changed, and
  /// the physics world need not ask for it every step.
  virtual std::pair<const void*, std::size_t> ShapeFields() const { return {nullptr, 0}; }

  /// Whether a car's wheels can stand on it. Walls say no, so wheel rays (four per car, every step)
  /// skip them instead of searching them for a surface that is never there. Static colliders only.
  bool wheelsRoll = true;

  /// The body this collider is part of; nullptr for a static one.
  Rigidbody* AttachedRigidbody() const;

  physics::ColliderRecord* Record() const { return record_.value; }
  void SetRecord(physics::ColliderRecord* record) { record_.value = record; }

 protected:
  /// ShapeFields of fields that lie together: from `first` to the end of `last`, whichever of the two
  /// the compiler laid out first.
  template <class A, class B>
  static std::pair<const void*, std::size_t> FieldsFrom(const A& first, const B& last) {
    const auto* a = reinterpret_cast<const unsigned char*>(&first);
    const auto* b = reinterpret_cast<const unsigned char*>(&last);
    const unsigned char* begin = a < b ? a : b;
    const unsigned char* end = a + sizeof(A) > b + sizeof(B) ? a + sizeof(A) : b + sizeof(B);
    return {begin, static_cast<std::size_t>(end - begin)};
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  NotCopied<std::shared_ptr<PhysicsWorld>> physics_;
  NotCopied<physics::ColliderRecord*> record_;
};

}  // namespace rv
