#pragma once

#include "menus/LoadingIndicator.h"

namespace rv::menus {

/// A filling bar for coloured artwork: it fills at `speed` per second and starts over once full.
class ColorfulLoopingFillBar : public LoadingIndicator {
  RV_COMPONENT_NAMED(ColorfulLoopingFillBar, "loadingcolorful")

 public:
  /// Fill per second of game time; nothing moves until the scene sets it.
  float speed = 0.0f;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace rv::menus
