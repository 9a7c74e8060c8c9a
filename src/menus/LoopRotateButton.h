#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"

namespace rv::menus {

/// Spins a button about its z axis at a steady speed, one turn every 2 seconds, without end.
class LoopRotateButton : public Component {
  RV_COMPONENT(LoopRotateButton)

 public:
  static void DescribeRequired(Required<LoopRotateButton>& required);

  static constexpr float kTurnSeconds = 2.0f;

  Ref<RectTransform> rotatingButton;

 protected:
  void Start() override;
};

}  // namespace rv::menus
