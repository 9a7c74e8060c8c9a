#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

namespace rv::menus {

/// Gives the settings icon a half turn on every click of the settings button; clicks during a turn
/// add their half turns on top.
class SettingsButtonRotator : public Component {
  RV_COMPONENT(SettingsButtonRotator)

 public:
  static void DescribeOperations(Ops<SettingsButtonRotator>& ops);
  static void DescribeRequired(Required<SettingsButtonRotator>& required);

  Ref<Button> settingsButton;
  /// The icon to turn.
  Ref<GameObject> iconTransform;

  void RotateIcon();

 protected:
  void Start() override;
};

}  // namespace rv::menus
