#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace rv {

/// Scene-wide look: the sky's gradient, the ambient light and the distance fog. The first active one
/// in the scene is used; a scene without one gets these defaults.
class RenderSettings : public Component {
  RV_COMPONENT(RenderSettings)

 public:
  Color skyTop{0.32f, 0.55f, 0.86f, 1.0f};
  Color skyHorizon{0.78f, 0.87f, 0.95f, 1.0f};
  /// The light every surface gets from all around, added to the sun's.
  Color ambient{0.42f, 0.45f, 0.5f, 1.0f};
  Color fogColor{0.78f, 0.87f, 0.95f, 1.0f};
  /// Distances (world units) where fog begins and where it covers everything; fogEnd <= fogStart
  /// switches it off.
  float fogStart = 250.0f;
  float fogEnd = 900.0f;
};

}  // namespace rv
