#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace rv::menus {

/// What the self-running loading indicators share: when they start they take the rectangle and the
/// (filled) image of their own object. They run in game time, so they stand still while it does.
class LoadingIndicator : public Component {
 public:
  Ref<RectTransform> rectComponent;
  Ref<Image> imageComp;

 protected:
  /// Takes this object's rectangle and image (either may be absent).
  void TakeOwnParts();
  /// The image; throws when the object has none, so that the frame step is logged and tried again.
  Image& FilledImage() const;
  /// Fills the image by `speed` per second of game time and starts it over once it is full (the image
  /// stops a fill at exactly 1).
  void StepFillAndWrap(float speed) const;
  /// Turns the object about its own z axis.
  void Turn(float degrees);
};

}  // namespace rv::menus
