/*
 * Start hooks RotateIcon to the settings button's click, and each click then starts one
 * half-second tween on the icon.
 */
#include "menus/SettingsButtonRotator.h"

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Require.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

namespace rv::menus {

void SettingsButtonRotator::DescribeOperations(Ops<SettingsButtonRotator>& ops) {
  // Start passes this same string to the click listener, so the two must change together.
  ops.Add("RotateIcon", &SettingsButtonRotator::RotateIcon);
}

void SettingsButtonRotator::DescribeRequired(Required<SettingsButtonRotator>& required) {
  required.Add("settingsButton", &SettingsButtonRotator::settingsButton);
}

void SettingsButtonRotator::Start() {
  Button* button = &Require(settingsButton, kTypeName, "settingsButton");
  // Through the operation name, so that a click after this component is gone is logged, not a crash.
  button->onClick.AddListener(*this, "RotateIcon");
}

void SettingsButtonRotator::RotateIcon() {
  GameObject* icon = iconTransform.Get();
  if (icon == nullptr) {
    Log::Error("SettingsButtonRotator has no iconTransform");
    return;
  }
  // The 180 degrees are added to the icon's rotation rather than being a target, so a second click
  // completes the full circle.
  TweenRotation(icon->transform(), {0.0f, 0.0f, 180.0f}, 0.5f, RotateMode::LocalAxisAdd)
      .SetEase(Ease::InOutSine);
}

}  // namespace rv::menus
