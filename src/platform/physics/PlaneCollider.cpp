/*
 * Describes the collider as a plane, setting only the kind and leaving the other shape fields at
 * their defaults.
 */
#include "platform/physics/PlaneCollider.h"

namespace rv {

ColliderShape PlaneCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Plane;
  return shape;
}

}  // namespace rv
