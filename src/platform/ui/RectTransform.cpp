/*
 * Turns anchors, pivot and offsets into rectangles: RectIn solves one level against a given
 * parent, and ScreenRect recurses up the tree to supply that parent.
 */
#include "platform/ui/RectTransform.h"

namespace rv {

void RectTransform::StretchToParent() {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0.0f, 0.0f};
  sizeDelta = {0.0f, 0.0f};
}

RectTransform::Rect RectTransform::RectIn(const Rect& parent) const {
  const glm::vec2 parentSize{parent.width, parent.height};
  const glm::vec2 lo = parent.Min() + parentSize * anchorMin;
  const glm::vec2 hi = parent.Min() + parentSize * anchorMax;
  const glm::vec2 size = (hi - lo) + sizeDelta;
  // Along x, a parent spanning 0 to 200 with anchors 0.5, pivot 0.5, offset 10 and size 50 puts
  // the pivot at 110 and the corner at 85.
  const glm::vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
  const glm::vec2 corner = pivotAt - size * pivot;
  return {corner.x, corner.y, size.x, size.y};
}

RectTransform::Rect RectTransform::ScreenRect(const Rect& root) const {
  Rect parent = root;
  for (const Transform* t = transform().Parent(); t != nullptr; t = t->Parent()) {
    if (const RectTransform* rt = t->gameObject().GetComponent<RectTransform>()) {
      parent = rt->ScreenRect(root);
      break;
    }
  }
  return RectIn(parent);
}

}  // namespace rv
