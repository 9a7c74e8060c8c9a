#include "platform/physics/WallCollider.h"

#include <utility>

#include <algorithm>

namespace rv {

void WallCollider::SetFoot(std::vector<glm::vec3> points) {
  foot_ = std::move(points);
  ++version_;
}

ColliderShape WallCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Wall;
  shape.vertices = &foot_;
  shape.meshVersion = version_;
  shape.size = {thickness, height, back == Back::Right ? 1.0f : -1.0f};
  return shape;
}

std::pair<const void*, std::size_t> WallCollider::ShapeFields() const {
  // From the first of them to the end of the last (whichever the compiler laid out first).
  const auto* a = reinterpret_cast<const unsigned char*>(&height);
  const auto* b = reinterpret_cast<const unsigned char*>(&version_);
  const auto* begin = std::min(a, b);
  const auto* end = std::max(a + sizeof(height), b + sizeof(version_));
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace rv
