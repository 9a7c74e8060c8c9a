#include "platform/physics/BoxCollider.h"

#include <algorithm>

namespace rv {

ColliderShape BoxCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Box;
  shape.center = center;
  shape.size = size;
  return shape;
}

std::pair<const void*, std::size_t> BoxCollider::ShapeFields() const {
  // From the first of them to the end of the last (whichever the compiler laid out first).
  const auto* a = reinterpret_cast<const unsigned char*>(&center);
  const auto* b = reinterpret_cast<const unsigned char*>(&size);
  const auto* begin = std::min(a, b);
  const auto* end = std::max(a + sizeof(center), b + sizeof(size));
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace rv
