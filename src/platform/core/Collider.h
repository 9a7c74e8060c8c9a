#pragma once

#include "platform/core/Component.h"

namespace rv {

/// The part of a collider that the engine's trigger path needs. The physics layer derives its
/// shapes from it; a trigger collider reports entering colliders to its object's components.
class Collider : public Component {
  RV_COMPONENT(Collider)

 public:
  bool isTrigger = false;
};

}  // namespace rv
