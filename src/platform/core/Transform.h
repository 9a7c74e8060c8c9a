#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace rv {

class GameObject;

enum class Space { Self, World };

/// Position, rotation and scale of an object, relative to its parent.
/// Axes: +X right, +Y up, +Z forward (a left-handed frame, as cars and cameras are authored).
/// Angles are in degrees everywhere in the game's code.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  // Local values, relative to the parent.
  const glm::vec3& LocalPosition() const { return localPosition_; }
  const glm::quat& LocalRotation() const { return localRotation_; }
  const glm::vec3& LocalScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    Touch();
  }
  void SetLocalRotation(const glm::quat& r) {
    localRotation_ = glm::normalize(r);
    Touch();
  }
  void SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    Touch();
  }
  glm::vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World values.
  glm::vec3 Position() const;
  glm::quat Rotation() const;
  glm::vec3 LossyScale() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& r);
  glm::vec3 EulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  glm::mat4 LocalToWorld() const;
  glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }

  glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }

  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const { return Rotation() * local; }
  glm::vec3 InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(Rotation()) * world;
  }

  void Translate(const glm::vec3& delta, Space space = Space::Self);
  /// Turns by Euler angles (degrees), about the object's own axes or the world's.
  void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
  /// Turns by `degrees` about `axis`.
  void Rotate(const glm::vec3& axis, float degrees, Space space = Space::Self);
  /// Turns about an axis through a world point, moving the object around it.
  void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
  /// Points Forward() at `target` with Up() as close to `worldUp` as possible.
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

  // Hierarchy.
  Transform* Parent() const { return parent_; }
  /// Reparents; with keepWorld the object stays where it is in the world.
  void SetParent(Transform* parent, bool keepWorld = true);
  const std::vector<Transform*>& Children() const { return children_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  /// A direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  Transform* Root();
  bool IsChildOf(const Transform& other) const;

  /// A number that grows whenever this transform or one of its parents is set or reparented: while
  /// it stays the same, so do the world pose and scale. Lets a watcher of many still objects (the
  /// physics world's static colliders) skip them without working out their poses.
  std::uint64_t ChangeStamp() const {
    std::uint64_t stamp = stamp_;
    for (const Transform* t = parent_; t != nullptr; t = t->parent_) {
      stamp = t->stamp_ > stamp ? t->stamp_ : stamp;
    }
    return stamp;
  }

 private:
  friend class GameObject;
  friend class World;
  void DetachFromParent();
  void Touch() { stamp_ = ++clock_; }

  // One clock for all transforms (of a thread): a stamp taken from it is later than every stamp
  // handed out before, whichever transform had it.
  static inline thread_local std::uint64_t clock_ = 0;

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  std::uint64_t stamp_ = ++clock_;
};

/// Euler angles (degrees) applied Z, then X, then Y, as the game's authored angles are.
glm::quat QuatFromEuler(const glm::vec3& degrees);
/// The inverse of QuatFromEuler, each angle in [0, 360).
glm::vec3 EulerFromQuat(const glm::quat& q);

}  // namespace rv
