#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Camera.h"

namespace rv {

/// Gives a camera the screen rectangle of an interface element (a map frame, a rear-view mirror),
/// so that the picture stays inside its frame however the canvas scales the layout. It sits on the
/// element, which needs a RectTransform under a Canvas.
class UiViewport : public Component {
  RV_COMPONENT(UiViewport)

 public:
  Ref<Camera> camera;

 protected:
  void LateUpdate() override;
};

}  // namespace rv
