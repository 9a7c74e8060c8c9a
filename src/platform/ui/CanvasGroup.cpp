/*
 * Combines the groups on an object and its ancestors by walking up the transform chain, so opacity
 * and locking are worked out afresh on each call and nothing is cached.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace rv {

void CanvasGroup::SetAlpha(float alpha) {
  // std::clamp would let NaN through, because its comparisons with NaN are false.
  if (std::isnan(alpha)) {
    Log::Error("CanvasGroup on '" + gameObject().Name() + "': the alpha must be a number");
    return;
  }
  alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
  float alpha = 1.0f;
  for (const Transform* t = &object.transform(); t != nullptr; t = t->Parent()) {
    for (const CanvasGroup* group : t->gameObject().GetComponents<CanvasGroup>()) {
      if (group->Enabled()) {
        // Two nested groups at 0.5 give 0.25.
        alpha *= group->alpha_;
      }
    }
  }
  return alpha;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject& object) {
  for (const Transform* t = &object.transform(); t != nullptr; t = t->Parent()) {
    for (const CanvasGroup* group : t->gameObject().GetComponents<CanvasGroup>()) {
      if (group->Enabled() && !group->interactable) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace rv
