/*
 * Describes a wall by a pointer to its foot points, plus a version that each SetFoot raises.
 */
#include "platform/physics/WallCollider.h"

#include <utility>

namespace rv {

void WallCollider::SetFoot(std::vector<glm::vec3> points) {
  foot_ = std::move(points);
  ++version_;
}

// The third size is a side, not a length: 1 for Right, -1 for Left.
ColliderShape WallCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Wall;
  shape.vertices = &foot_;
  shape.meshVersion = version_;
  shape.size = {thickness, height, back == Back::Right ? 1.0f : -1.0f};
  return shape;
}

std::pair<const void*, std::size_t> WallCollider::ShapeFields() const {
  return FieldsFrom(height, version_);
}

}  // namespace rv
