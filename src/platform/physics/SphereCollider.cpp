/*
 * Passes centre and radius on as set; the object's scale is not applied here.
 */
#include "platform/physics/SphereCollider.h"

namespace rv {

ColliderShape SphereCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Sphere;
  shape.center = center;
  shape.radius = radius;
  return shape;
}

}  // namespace rv
