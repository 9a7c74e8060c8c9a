#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

namespace rv::menus {

/// Makes a button pulse for as long as it lives, by fading its transparency group down and up again.
class BlinkButton : public Component {
  RV_COMPONENT(BlinkButton)

 public:
  static void DescribeRequired(Required<BlinkButton>& required);

  Ref<Button> targetButton;
  /// Seconds of one fade, down or up.
  float blinkDuration = 0.5f;
  float fadeToAlpha = 0.3f;

  /// The group being faded; empty before the component starts.
  CanvasGroup* Group() const { return canvasGroup.Get(); }

 protected:
  void Start() override;

 private:
  Ref<CanvasGroup> canvasGroup;
};

}  // namespace rv::menus
