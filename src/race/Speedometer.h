#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace rv::race {

/// The race screen's speedometer: the speed of the garage car that is racing, in km/h.
class Speedometer : public Component {
  RV_COMPONENT(Speedometer)

 public:
  /// The garage cars; the one switched on is the one shown.
  std::vector<Ref<GameObject>> cars;
  Ref<Text> label;

  /// "123 km/h" for a speed in m/s (whole km/h, rounded; never negative).
  static std::string Format(float metresPerSecond);

 protected:
  void Update() override;
};

}  // namespace rv::race
