#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace rv {

/// An interface element that stands elsewhere on a screen held upright (taller than wide), and
/// optionally on a very wide one, than on every other shape: it puts the matching placement on the
/// object's RectTransform, and its size on the object's Text, when it is enabled and whenever the
/// screen changes between the shapes. A layout made for a landscape screen can so be rearranged for a
/// phone held upright rather than shrunk into it.
class ShapePlacement : public Component {
  RV_COMPONENT(ShapePlacement)

 public:
  struct Placement {
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    /// The Text's font size there; 0 leaves it as it is.
    int fontSize = 0;
  };
  enum class Shape { Landscape, Upright, Wide };

  Placement landscape;
  /// On a screen taller than wide: the shape a canvas takes its portrait reference at.
  Placement upright;
  /// On a screen at least `wideFrom` times as wide as tall; 0 keeps `landscape` there.
  Placement wide;
  float wideFrom = 0.0f;

  Shape ShapeOf(int screenWidth, int screenHeight) const;
  /// Puts the placement for a screen of that size on the element.
  void Apply(int screenWidth, int screenHeight);
  /// Puts the placement for the screen as it is now on the element (once the placements are set).
  void ApplyToScreen();

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void FollowScreen();
  bool applied_ = false;
  Shape shape_ = Shape::Landscape;
};

}  // namespace rv
