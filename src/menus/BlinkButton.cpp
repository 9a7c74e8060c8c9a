/*
 * Fades a button's CanvasGroup between its starting alpha and fadeToAlpha, through a tween set up
 * once at start.
 */
#include "menus/BlinkButton.h"

#include <stdexcept>

#include "platform/core/Require.h"
#include "platform/tween/Tween.h"

namespace rv::menus {

void BlinkButton::DescribeRequired(Required<BlinkButton>& required) {
  required.Add("targetButton", &BlinkButton::targetButton);
}

void BlinkButton::Start() {
  Button* button = &Require(targetButton, kTypeName, "targetButton");
  GameObject& object = button->gameObject();
  CanvasGroup* group = object.GetComponent<CanvasGroup>();
  if (group == nullptr) {
    group = object.AddComponent<CanvasGroup>();
  }
  canvasGroup.Reset(group);
  // Yoyo plays every second loop backwards, so a full pulse takes twice blinkDuration: 1 second at
  // the default 0.5.
  TweenFloat(
      *group, [group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, fadeToAlpha,
      blinkDuration)
      .SetLoops(-1, LoopType::Yoyo)
      .SetEase(Ease::InOutSine);
}

}  // namespace rv::menus
