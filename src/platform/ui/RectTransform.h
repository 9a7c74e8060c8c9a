#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace rv {

/// Where an interface element sits inside its parent's rectangle. Coordinates are pixels with x to
/// the right and y up; the root rectangle is the screen's.
///
/// The anchors are fractions of the parent rectangle (0,0 bottom left, 1,1 top right). Equal anchors
/// pin a point of the parent and the element keeps the size `sizeDelta`; anchors apart stretch it with
/// the parent, and `sizeDelta` is then what it adds to the anchored span (negative for margins). The
/// pivot is the element's own reference point as a fraction of its size; `anchoredPosition` is the
/// pivot's offset from the matching point between the anchors.
class RectTransform : public Component {
  RV_COMPONENT(RectTransform)

 public:
  /// An axis-aligned rectangle: its lower-left corner and its size.
  struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
  };

  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f, 0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  /// Stretches the element over its whole parent (anchors 0..1, no size added, centred).
  void StretchToParent();

  /// This element's rectangle inside the parent rectangle `parent`.
  Rect RectIn(const Rect& parent) const;
  /// This element's rectangle on the screen `root`, laid out through the rect transforms of its
  /// parents; parents without one pass their parent's rectangle through unchanged.
  Rect ScreenRect(const Rect& root) const;
};

}  // namespace rv
