#pragma once

#include "platform/physics/PhysicsCollider.h"

namespace rv {

/// Endless flat ground through the object's position, facing its up axis. Static only: on a body it is
/// ignored with a warning. Wheels' rays need it: a huge box as ground misses them in the float build.
class PlaneCollider : public PhysicsCollider {
  RV_COMPONENT(PlaneCollider)

 public:
  ColliderShape Shape() const override;
};

}  // namespace rv
