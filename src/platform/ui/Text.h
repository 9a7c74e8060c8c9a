#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace rv {

/// Where a label's lines sit inside its rectangle.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

/// A text label. It only holds what the label shows; the renderer draws it.
class Text : public Component {
  RV_COMPONENT(Text)

 public:
  std::string text;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  /// A dark copy drawn a little below and to the right, so a label reads over a busy 3D view.
  bool shadow = false;
  Color color = Color::White();
  /// Size of the font in pixels.
  int fontSize = 14;

  /// The label on `object`, or else on the first of its descendants in depth-first order, active or
  /// not; nullptr when there is none. A label often sits on a child of the object that names it (a
  /// button's caption), and scripts and tests look it up by the outer name.
  static Text* FindOn(const GameObject& object);
};

}  // namespace rv
