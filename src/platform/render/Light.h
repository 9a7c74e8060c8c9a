#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace rv {

/// A sun: a directional light shining along its object's forward axis, `color` times `intensity`.
/// Every active, enabled one lights the scene (the first four, in creation order); a scene without
/// one is lit from above by a default sun.
class Light : public Component {
  RV_COMPONENT(Light)

 public:
  Color color = Color::White();
  float intensity = 1.0f;
};

}  // namespace rv
