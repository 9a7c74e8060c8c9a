#pragma once

#include "platform/core/Component.h"

namespace rv::garage {

/// Puts a car body's remembered paint back on when it starts, with no button: for the bodies the race
/// and the other screens show.
class CarColorLoader : public Component {
  RV_COMPONENT(CarColorLoader)

 public:
  /// Which entry of the renderer's material list takes the paint.
  int materialIndex = 1;

 protected:
  void Start() override;
};

}  // namespace rv::garage
