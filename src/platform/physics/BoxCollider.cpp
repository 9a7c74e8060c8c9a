/*
 * Describes the box by its current center and size, as a ColliderShape copy or a pointer-and-size
 * pair.
 */
#include "platform/physics/BoxCollider.h"

namespace rv {

ColliderShape BoxCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Box;
  shape.center = center;
  // Copied as set, without the object's scale.
  shape.size = size;
  return shape;
}

std::pair<const void*, std::size_t> BoxCollider::ShapeFields() const {
  return FieldsFrom(center, size);
}

}  // namespace rv
