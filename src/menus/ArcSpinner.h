#pragma once

#include "menus/LoadingIndicator.h"

namespace rv::menus {

/// A spinning arc that grows to 0.3 of a circle and shrinks to 0.02 by fixed steps per frame.
class ArcSpinner : public LoadingIndicator {
  RV_COMPONENT_NAMED(ArcSpinner, "Loading")

 public:
  static constexpr float kLongest = 0.3f;
  static constexpr float kShortest = 0.02f;

  /// Growing (true) or shrinking.
  bool up = true;
  /// Degrees per second.
  float rotateSpeed = 200.0f;
  /// Fill added per frame while growing.
  float openSpeed = 0.005f;
  /// Fill taken per frame while shrinking.
  float closeSpeed = 0.01f;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace rv::menus
