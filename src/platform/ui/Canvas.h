#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

namespace rv {

/// The root of a screen's interface: everything below it with a RectTransform is laid out in the
/// canvas's own units and drawn over the 3D view, in tree order (later siblings on top).
///
/// The canvas is authored for `referenceResolution` and scaled to the real screen so that a layout
/// made at 1280x720 fills a 4K screen and stays usable in portrait: the scale is the geometric mean
/// of the width and height ratios, weighted by `matchWidthOrHeight` (0 follows the width, 1 the
/// height). A canvas that must show the whole reference layout on every shape of screen uses
/// `ScaleMode::Expand` instead: the scale is the smaller of the two ratios, so the canvas is at least
/// the reference size in both directions and only gains room (a portrait phone gains height, a wide
/// screen width); a layout that is clean at the reference size stays clean at every shape. Such a
/// canvas may name a `portraitResolution` of its own for screens taller than wide, so that a layout
/// with room for both fills a phone held upright instead of keeping the landscape reference's width.
class Canvas : public Component {
  RV_COMPONENT(Canvas)

 public:
  glm::vec2 referenceResolution{1280.0f, 720.0f};
  /// With Expand, the reference on a screen taller than wide; (0, 0) keeps `referenceResolution`.
  glm::vec2 portraitResolution{0.0f, 0.0f};
  float matchWidthOrHeight = 0.5f;
  enum class ScaleMode { MatchWidthOrHeight, Expand };
  ScaleMode scaleMode = ScaleMode::MatchWidthOrHeight;
  /// Canvases draw in this order (ties in creation order); the higher on top and first to take a
  /// pointer press.
  int sortingOrder = 0;

  /// Canvas units to screen pixels for a screen of that size.
  float ScaleFactor(int screenWidth, int screenHeight) const;
  /// The canvas's root rectangle, in canvas units, for a screen of that size.
  RectTransform::Rect RootRect(int screenWidth, int screenHeight) const;
};

}  // namespace rv
