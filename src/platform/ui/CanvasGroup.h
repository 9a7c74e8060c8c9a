#pragma once

#include "platform/core/Component.h"

namespace rv {

/// Fades and locks a whole part of the interface at once: everything on its object and below it.
/// Groups nest: alphas multiply, and one group that is not interactable locks all its descendants.
/// A group switched off (SetEnabled(false)) counts for nothing.
class CanvasGroup : public Component {
  RV_COMPONENT(CanvasGroup)

 public:
  /// Whether buttons below it take clicks.
  bool interactable = true;
  /// Whether pointer presses stop at what is below it; false lets them pass through to what lies
  /// behind (the pointer input reads it; a scripted click does not aim and ignores it).
  bool blocksRaycasts = true;

  float Alpha() const { return alpha_; }
  /// Clamped to 0..1 (a tween with an overshooting ease would otherwise push it out); a value that
  /// is not a number is refused (logged).
  void SetAlpha(float alpha);

  /// The opacity everything on `object` is drawn with: the product of the alphas of every enabled
  /// group on it and on its parents.
  static float EffectiveAlpha(const GameObject& object);
  /// False when an enabled group on `object` or on one of its parents is not interactable.
  static bool GroupsAllowInteraction(const GameObject& object);

 private:
  float alpha_ = 1.0f;
};

}  // namespace rv
