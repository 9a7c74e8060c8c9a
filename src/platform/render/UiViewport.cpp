/*
 * Converts the laid-out rectangle of an interface element into fractions of the screen and stores
 * it in the camera on each late update, leaving the camera's last rectangle alone while the
 * camera, the RectTransform, a canvas or a positive screen size is lacking.
 */
#include "platform/render/UiViewport.h"

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace rv {

void UiViewport::LateUpdate() {
  Camera* target = camera.Get();
  auto* rect = gameObject().GetComponent<RectTransform>();
  const Canvas* canvas = nullptr;
  for (const Transform* t = &transform(); t != nullptr && canvas == nullptr; t = t->Parent()) {
    canvas = t->gameObject().GetComponent<Canvas>();
  }
  const InputState& input = Input::State();
  const int w = input.ScreenWidth();
  const int h = input.ScreenHeight();
  if (target == nullptr || rect == nullptr || canvas == nullptr || w <= 0 || h <= 0) {
    return;
  }
  const RectTransform::Rect r = rect->ScreenRect(canvas->RootRect(w, h));
  const float s = canvas->ScaleFactor(w, h);
  // A rectangle 480 canvas units wide at scale 2 on a screen 1920 pixels wide gives 480 * 2 / 1920
  // = 0.5.
  target->rect = {r.x * s / static_cast<float>(w), r.y * s / static_cast<float>(h),
                  r.width * s / static_cast<float>(w), r.height * s / static_cast<float>(h)};
}

}  // namespace rv
