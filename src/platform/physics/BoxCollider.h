#pragma once

#include <glm/glm.hpp>

#include "platform/physics/PhysicsCollider.h"

namespace rv {

/// A box, `size` metres along the object's axes (times its scale), centred `center` from its origin.
class BoxCollider : public PhysicsCollider {
  RV_COMPONENT(BoxCollider)

 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};

  ColliderShape Shape() const override;
  std::pair<const void*, std::size_t> ShapeFields() const override;
};

}  // namespace rv
