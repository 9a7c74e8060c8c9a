#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace rv {

/// The sun: a directional light shining along its object's forward axis. The first active one of
/// the scene lights it; a scene without one is lit from above by a default sun.
class Light : public Component {
  RV_COMPONENT(Light)

 public:
  Color color = Color::White();
  float intensity = 1.0f;
};

}  // namespace rv
