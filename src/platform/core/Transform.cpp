/*
 * Converts between Euler angles and quaternions and works out world poses for a tree of
 * transforms. Only the local position, rotation and scale are stored: a world value is computed
 * when asked for by recursing through the parents, and a world setter turns its argument into a
 * local value first. Setters end in Touch(), which moves the stamp that ChangeStamp() reports.
 * Reparenting edits parent_ and the parent's children_ together, so that both directions of the
 * tree agree.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace rv {
namespace {

// Brings an angle into [0, 360): 725 gives 5, and -90 gives 270, since fmod keeps the sign of its
// input.
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) {
    d += 360.0f;
  }
  // fmod can leave 360 - epsilon rounding to 360 exactly.
  return d >= 360.0f ? 0.0f : d;
}

}  // namespace

glm::quat QuatFromEuler(const glm::vec3& degrees) {
  glm::vec3 r = glm::radians(degrees);
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // The rightmost factor acts on a vector first. EulerFromQuat's formulas hold for this order
  // only, so the two must change together.
  return glm::normalize(qy * qx * qz);
}

glm::vec3 EulerFromQuat(const glm::quat& qIn) {
  // R = Ry * Rx * Rz. Row 1, column 2 of R is -sin(x); the rest follows from the other entries.
  glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // glm is column-major: m[col][row].
  float sx = -m[2][1];
  // Rounding can push the entry just past 1, where asin gives NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y = 0.0f;
  float z = 0.0f;
  // 0.9999 is a pitch of about 89.2 degrees. Past it cos(x), a factor of the four entries read
  // here, is so small that the atan2 results would lose their precision.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    // At pitch 90 only yaw minus roll can be recovered: (90, 30, 10) comes back as (90, 20, 0),
    // the same rotation.
    z = 0.0f;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::vec3 Transform::LocalEulerAngles() const {
  return EulerFromQuat(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
  localRotation_ = QuatFromEuler(degrees);
  Touch();
}

glm::mat4 Transform::LocalToWorld() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  return parent_ != nullptr ? parent_->LocalToWorld() * local : local;
}

glm::vec3 Transform::Position() const {
  if (parent_ == nullptr) {
    return localPosition_;
  }
  return parent_->TransformPoint(localPosition_);
}

glm::quat Transform::Rotation() const {
  return parent_ != nullptr ? parent_->Rotation() * localRotation_ : localRotation_;
}

// Multiplies the factors axis by axis and ignores rotation between levels. Under a parent scaled
// (2, 1, 1), a child turned 90 degrees about Z still reports 2 on X, though its X axis lies along
// the parent's unscaled Y.
glm::vec3 Transform::LossyScale() const {
  return parent_ != nullptr ? parent_->LossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const glm::vec3& p) {
  localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(p) : p;
  Touch();
}

void Transform::SetRotation(const glm::quat& r) {
  localRotation_ = glm::normalize(parent_ != nullptr ? glm::inverse(parent_->Rotation()) * r : r);
  Touch();
}

glm::vec3 Transform::EulerAngles() const {
  return EulerFromQuat(Rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
  SetRotation(QuatFromEuler(degrees));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  // Scale, turn and move up the chain: the same map as the matrices' product, without building
  // and multiplying a matrix for every parent (markers and labels are placed so every frame).
  const glm::vec3 inParent = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ != nullptr ? parent_->TransformPoint(inParent) : inParent;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  if (localScale_.x == 0.0f || localScale_.y == 0.0f || localScale_.z == 0.0f) {
    // No inverse: the matrix path gives what it always gave.
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
  }
  // Undoes TransformPoint in reverse order: the parents first, then this move, turn and scale.
  // With position (10, 0, 0), scale 2 and no turn or parent, world (14, 0, 0) gives (2, 0, 0).
  const glm::vec3 inParent = parent_ != nullptr ? parent_->InverseTransformPoint(world) : world;
  return (glm::inverse(localRotation_) * (inParent - localPosition_)) / localScale_;
}

void Transform::Translate(const glm::vec3& delta, Space space) {
  SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
  glm::quat q = QuatFromEuler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self) {
    localRotation_ = glm::normalize(localRotation_ * q);
    Touch();
  } else {
    SetRotation(q * Rotation());
  }
}

void Transform::Rotate(const glm::vec3& axis, float degrees, Space space) {
  if (glm::length(axis) < 1e-6f) {
    return;
  }
  glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  if (space == Space::Self) {
    localRotation_ = glm::normalize(localRotation_ * q);
    Touch();
  } else {
    SetRotation(q * Rotation());
  }
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
  if (glm::length(axis) < 1e-6f) {
    return;
  }
  glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  SetPosition(point + q * (Position() - point));
  SetRotation(q * Rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 dir = target - Position();
  if (glm::length(dir) < 1e-6f) {
    return;
  }
  dir = glm::normalize(dir);
  glm::vec3 up = worldUp;
  if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) {
    // Looking along the up vector: any perpendicular up will do.
    up = std::abs(dir.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
  }
  // The left-handed form lays +Z along dir, which is what Forward() returns.
  SetRotation(glm::quatLookAtLH(dir, up));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  // A parent from this transform's own subtree would close a loop, and the walks up the tree would
  // never end.
  if (parent == parent_ || parent == this || (parent != nullptr && parent->IsChildOf(*this))) {
    return;
  }
  glm::vec3 pos = Position();
  glm::quat rot = Rotation();
  glm::vec3 scale = LossyScale();
  DetachFromParent();
  parent_ = parent;
  Touch();
  if (parent_ != nullptr) {
    parent_->children_.push_back(this);
  }
  if (keepWorld) {
    SetPosition(pos);
    SetRotation(rot);
    glm::vec3 ps = parent_ != nullptr ? parent_->LossyScale() : glm::vec3(1.0f);
    // A world scale of 6 under a parent scale of 2 becomes 3. A zero parent factor cannot be
    // divided by, so the world factor is then kept as the local one.
    localScale_ = glm::vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                            ps.z != 0 ? scale.z / ps.z : scale.z);
    Touch();
  }
  owner_.OnParentChanged();
}

void Transform::DetachFromParent() {
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    Touch();
  }
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) {
    return nullptr;
  }
  return children_[static_cast<size_t>(index)];
}

// Follows the first child of each name and does not go back: "A/B" gives null if the first A has
// no B, even if a second A has one. An empty path gives null too.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty() && current != nullptr) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : current->children_) {
      if (child->owner_.Name() == part) {
        next = child;
        break;
      }
    }
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(current == this ? nullptr : current);
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_ != nullptr) {
    t = t->parent_;
  }
  return t;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == &other) {
      return true;
    }
  }
  return false;
}

}  // namespace rv
