#pragma once

#include <glm/glm.hpp>

#include "platform/physics/PhysicsCollider.h"

namespace rv {

/// A ball of `radius` metres (times the object's largest scale), centred `center` from its origin.
class SphereCollider : public PhysicsCollider {
  RV_COMPONENT(SphereCollider)

 public:
  glm::vec3 center{0.0f};
  float radius = 0.5f;

  ColliderShape Shape() const override;
};

}  // namespace rv
