/*
 * Turns a screen size in pixels into the canvas's scale, then divides the screen by that scale to
 * get the root rectangle in canvas units.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace rv {

float Canvas::ScaleFactor(int screenWidth, int screenHeight) const {
  // A scale of 1 for unusable sizes keeps the logarithms below and RootRect's division away from
  // zero.
  if (screenWidth <= 0 || screenHeight <= 0 || referenceResolution.x <= 0.0f ||
      referenceResolution.y <= 0.0f) {
    return 1.0f;
  }
  if (scaleMode == ScaleMode::Expand) {
    const bool portrait =
        screenHeight > screenWidth && portraitResolution.x > 0.0f && portraitResolution.y > 0.0f;
    const glm::vec2 reference = portrait ? portraitResolution : referenceResolution;
    return std::min(static_cast<float>(screenWidth) / reference.x,
                    static_cast<float>(screenHeight) / reference.y);
  }
  // Mixing in log space keeps the scale fair between a wide and a tall screen of the same area.
  const float w = std::log2(static_cast<float>(screenWidth) / referenceResolution.x);
  const float h = std::log2(static_cast<float>(screenHeight) / referenceResolution.y);
  const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // At 2560x720 against 1280x720 with t 0.5, w is 1 and h 0, giving 2^0.5, about 1.41.
  return std::exp2(w + (h - w) * t);
}

RectTransform::Rect Canvas::RootRect(int screenWidth, int screenHeight) const {
  const float s = ScaleFactor(screenWidth, screenHeight);
  return {0.0f, 0.0f, static_cast<float>(screenWidth) / s, static_cast<float>(screenHeight) / s};
}

}  // namespace rv
