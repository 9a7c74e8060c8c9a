/*
 * Lays out the interface by one recursive walk. Visit picks and sorts the outermost enabled
 * canvases, and Walk goes down each tree, handing rectangle, transform and alpha from parent to
 * child and reporting an object before its children. Rectangles are passed down in canvas units
 * and scaled to pixels only in the reported element, while the transforms are in pixels
 * throughout. ScreenBounds runs the same walk and keeps one object's result.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"

namespace rv {

namespace {

using Rect = RectTransform::Rect;

// A nested canvas is reached by the outer one's walk, and starting from it as well would visit its
// objects twice. The outer canvas need not be enabled to count, so one nested under a disabled
// canvas starts no walk either.
bool HasCanvasAbove(const GameObject& object) {
  for (const Transform* t = object.transform().Parent(); t != nullptr; t = t->Parent()) {
    if (t->gameObject().GetComponent<Canvas>() != nullptr) {
      return true;
    }
  }
  return false;
}

// The object's own turn and scale about `pivot` (pixels); identity for an untouched transform.
UiLayout::Affine LocalAffine(const Transform& t, glm::vec2 pivot) {
  UiLayout::Affine a;
  const glm::vec3& s = t.LocalScale();
  const glm::quat& q = t.LocalRotation();
  if (s.x == 1.0f && s.y == 1.0f && q == glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
    return a;
  }
  const glm::mat3 m = glm::mat3_cast(q);
  // Columns are the images of x and y; only their x and y parts reach the screen.
  const glm::mat2 linear{glm::vec2(m[0]) * s.x, glm::vec2(m[1]) * s.y};
  if (!std::isfinite(linear[0][0]) || !std::isfinite(linear[0][1]) || !std::isfinite(linear[1][0]) ||
      !std::isfinite(linear[1][1])) {
    return a;  // a broken tween must not blow the screen up
  }
  a.linear = linear;
  // Chosen so that the pivot maps to itself: with scale 2 and pivot x 100 the offset is -100, and
  // 2 * 100 - 100 is 100 again.
  a.offset = pivot - linear * pivot;
  return a;
}

// Applies `inner` first, then `outer`: this is outer(inner(p)) multiplied out.
UiLayout::Affine Compose(const UiLayout::Affine& outer, const UiLayout::Affine& inner) {
  return {outer.linear * inner.linear, outer.linear * inner.offset + outer.offset};
}

void Walk(const GameObject& object, const Rect& parentRect, const UiLayout::Affine& parentAffine,
          float parentAlpha, bool isRoot, float scale,
          const std::function<void(const UiLayout::Element&)>& visit) {
  if (!object.ActiveInHierarchy() || object.DestroyPending()) {
    return;
  }
  Rect rect = parentRect;
  // Without a rect transform the object turns about the centre of the rectangle it inherits.
  glm::vec2 pivot = parentRect.Center();
  if (const auto* rt = object.GetComponent<RectTransform>()) {
    rect = rt->RectIn(parentRect);
    pivot = rect.Min() + glm::vec2(rect.width, rect.height) * rt->pivot;
  }
  float alpha = parentAlpha;
  if (!isRoot) {  // the canvas's own groups are in the alpha it starts with
    for (const auto& component : object.Components()) {
      const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
      if (group != nullptr && group->Enabled() && !group->Destroyed()) {
        alpha *= group->Alpha();
      }
    }
  }
  // Groups only ever multiply, so nothing below a fully faded one can show.
  if (!(alpha > 0.0f)) {
    // A NaN alpha fails the comparison too and ends the branch here.
    return;
  }
  UiLayout::Affine affine = parentAffine;
  if (!isRoot) {  // the canvas itself is the screen
    // The pivot is still in canvas units here, whereas the affines work in pixels.
    const UiLayout::Affine local = LocalAffine(object.transform(), pivot * scale);
    if (!local.IsIdentity()) {
      affine = Compose(parentAffine, local);
    }
  }
  UiLayout::Element element;
  element.object = &object;
  element.rect = {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
  element.toScreen = affine;
  element.alpha = alpha;
  element.scale = scale;
  element.canvasRoot = isRoot;
  visit(element);
  for (const Transform* child : object.transform().Children()) {
    // Children get `rect` unscaled and unturned; `scale` and `affine` travel beside it, so neither
    // is applied twice.
    Walk(child->gameObject(), rect, affine, alpha, false, scale, visit);
  }
}

}  // namespace

Rect UiLayout::Element::Bounds() const {
  if (toScreen.IsIdentity()) {
    return rect;
  }
  // The extremes of a turned rectangle are among its corners: one of 100 by 20 turned by 90
  // degrees has bounds of 20 by 100.
  const glm::vec2 corners[4] = {toScreen.Apply(rect.Min()), toScreen.Apply({rect.x + rect.width, rect.y}),
                                toScreen.Apply(rect.Max()), toScreen.Apply({rect.x, rect.y + rect.height})};
  glm::vec2 lo = corners[0];
  glm::vec2 hi = corners[0];
  for (const glm::vec2& c : corners) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void UiLayout::Visit(World& world, int width, int height, const std::function<void(const Element&)>& visit) {
  if (width <= 0 || height <= 0) {
    return;
  }
  std::vector<Canvas*> canvases;
  for (Canvas* canvas : world.FindObjectsOfType<Canvas>()) {
    if (canvas->IsActiveAndEnabled() && !HasCanvasAbove(canvas->gameObject())) {
      canvases.push_back(canvas);
    }
  }
  // The list comes in creation order; a stable sort keeps it for equal orders.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* canvas : canvases) {
    const float scale = canvas->ScaleFactor(width, height);
    const float alpha = CanvasGroup::EffectiveAlpha(canvas->gameObject());
    Walk(canvas->gameObject(), canvas->RootRect(width, height), Affine{}, alpha, true, scale, visit);
  }
}

Rect UiLayout::ScreenBounds(World& world, const GameObject& object, int width, int height) {
  Rect found;
  // The walk has no early exit, so each call costs a full layout pass even after the object is
  // found.
  Visit(world, width, height, [&](const Element& e) {
    if (e.object == &object) {
      found = e.Bounds();
    }
  });
  return found;
}

}  // namespace rv
