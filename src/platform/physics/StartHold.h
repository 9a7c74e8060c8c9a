#pragma once

#include "platform/core/Component.h"

namespace rv {

/// Keeps every car at the start line while it is active: on the race's `starter` object, which the
/// countdown switches off at "LET'S GO". A held car gets no engine force and full brakes, and cannot
/// slide or turn on the ground; it still settles on its springs.
class StartHold : public Component {
  RV_COMPONENT(StartHold)

 public:
  /// Whether any StartHold is active and enabled now.
  static bool Holding();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace rv
