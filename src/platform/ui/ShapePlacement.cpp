/*
 * Sorts the screen into one of three shapes by its proportions and copies that shape's placement
 * onto the object's RectTransform and Text. Enabling and each update go through the same check,
 * which compares the current shape with the last one applied.
 */
#include "platform/ui/ShapePlacement.h"

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rv {

ShapePlacement::Shape ShapePlacement::ShapeOf(int screenWidth, int screenHeight) const {
  if (screenHeight > screenWidth) {
    return Shape::Upright;
  }
  // Multiplying avoids a division by the height: with wideFrom 2, 2400x1080 is Wide because 2400
  // reaches 2160. A square screen has already passed the upright test and can only be Wide if
  // wideFrom is at most 1.
  if (wideFrom > 0.0f && screenHeight > 0 &&
      static_cast<float>(screenWidth) >= wideFrom * static_cast<float>(screenHeight)) {
    return Shape::Wide;
  }
  return Shape::Landscape;
}

void ShapePlacement::Apply(int screenWidth, int screenHeight) {
  shape_ = ShapeOf(screenWidth, screenHeight);
  const Placement& p = shape_ == Shape::Upright ? upright : shape_ == Shape::Wide ? wide : landscape;
  if (auto* rect = gameObject().GetComponent<RectTransform>()) {
    rect->anchorMin = p.anchorMin;
    rect->anchorMax = p.anchorMax;
    rect->pivot = p.pivot;
    rect->anchoredPosition = p.anchoredPosition;
    rect->sizeDelta = p.sizeDelta;
  }
  if (auto* text = gameObject().GetComponent<Text>(); text != nullptr && p.fontSize > 0) {
    text->fontSize = p.fontSize;
  }
  applied_ = true;
}

// Writes even when the shape is unchanged, so placements edited after the first Apply take effect,
// which FollowScreen would skip.
void ShapePlacement::ApplyToScreen() {
  const InputState& input = Input::State();
  if (input.ScreenWidth() > 0 && input.ScreenHeight() > 0) {
    Apply(input.ScreenWidth(), input.ScreenHeight());
  }
}

void ShapePlacement::FollowScreen() {
  const InputState& input = Input::State();
  if (input.ScreenWidth() <= 0 || input.ScreenHeight() <= 0) {
    return;
  }
  // Only a change of shape moves the element: between changes it is free to be moved by others.
  if (!applied_ || shape_ != ShapeOf(input.ScreenWidth(), input.ScreenHeight())) {
    Apply(input.ScreenWidth(), input.ScreenHeight());
  }
}

void ShapePlacement::OnEnable() {
  FollowScreen();
}

void ShapePlacement::Update() {
  FollowScreen();
}

}  // namespace rv
