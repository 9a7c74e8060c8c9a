#include "menus/LoopRotateButton.h"

#include <stdexcept>

#include "platform/core/Require.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

namespace rv::menus {

void LoopRotateButton::DescribeRequired(Required<LoopRotateButton>& required) {
  required.Add("rotatingButton", &LoopRotateButton::rotatingButton);
}

void LoopRotateButton::Start() {
  RectTransform* button = &Require(rotatingButton, kTypeName, "rotatingButton");
  // The whole turn (not the shortest way, which would be no turn at all), started over every cycle.
  TweenRotation(button->transform(), {0.0f, 0.0f, 360.0f}, kTurnSeconds, RotateMode::FastBeyond360)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Restart);
}

}  // namespace rv::menus
