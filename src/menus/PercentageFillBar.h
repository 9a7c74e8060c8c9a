#pragma once

#include "menus/LoadingIndicator.h"
#include "platform/ui/Text.h"

namespace rv::menus {

/// A filling bar with its percentage and a status word that changes by thirds.
class PercentageFillBar : public LoadingIndicator {
  RV_COMPONENT_NAMED(PercentageFillBar, "loadingtext")

 public:
  /// Fill per second of game time.
  float speed = 200.0f;
  /// The percentage.
  Ref<Text> text;
  /// The status word.
  Ref<Text> textNormal;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace rv::menus
