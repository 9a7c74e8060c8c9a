#pragma once

#include "menus/LoadingIndicator.h"

namespace rv::menus {

/// A bar that fills at `speed` per second and starts over once full.
class LoopingFillBar : public LoadingIndicator {
  RV_COMPONENT_NAMED(LoopingFillBar, "loadingbar")

 public:
  /// Fill per second of game time; nothing moves until the scene sets it.
  float speed = 0.0f;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace rv::menus
