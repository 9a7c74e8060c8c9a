#pragma once

#include <functional>
#include <glm/glm.hpp>

#include "platform/ui/RectTransform.h"

namespace rv {

class GameObject;
class World;

/// Where every part of the interface lands on the screen, for the renderer and for anything that
/// reads the screen back (scripts, layout tests). One walk serves both, so what is reported is what
/// is drawn.
///
/// Canvases are walked lowest sortingOrder first (ties in creation order), each tree parents first and
/// later siblings after earlier ones. Inactive objects, objects being destroyed and everything below a
/// fully faded CanvasGroup are skipped. Each object is laid out by its RectTransform inside its
/// parent's rectangle (an object without one passes its parent's on), then turned and scaled by its
/// transform's local rotation and scale about its pivot, and by those of its parents: the 2D part of
/// the rotation, so a turn about y squeezes an element edge-on as an orthographic view of it would.
class UiLayout {
 public:
  /// p' = linear * p + offset, in pixels.
  struct Affine {
    glm::mat2 linear{1.0f};
    glm::vec2 offset{0.0f};

    glm::vec2 Apply(glm::vec2 p) const { return linear * p + offset; }
    bool IsIdentity() const { return linear == glm::mat2(1.0f) && offset == glm::vec2(0.0f); }
  };

  struct Element {
    const GameObject* object = nullptr;
    /// Laid out in pixels, before the transforms.
    RectTransform::Rect rect;
    /// The transforms of the object and its parents, applied to `rect`.
    Affine toScreen;
    /// The product of the CanvasGroup alphas on it and above it.
    float alpha = 1.0f;
    /// Canvas units to pixels.
    float scale = 1.0f;
    /// The canvas a walk starts from.
    bool canvasRoot = false;

    /// The smallest screen-aligned rectangle round the transformed `rect`.
    RectTransform::Rect Bounds() const;
  };

  /// Calls `visit` for every object that is walked, in drawing order.
  static void Visit(World& world, int width, int height, const std::function<void(const Element&)>& visit);
  /// The screen rectangle `object` is drawn in (its Bounds()), or an empty one when it is not drawn.
  static RectTransform::Rect ScreenBounds(World& world, const GameObject& object, int width, int height);
};

}  // namespace rv
