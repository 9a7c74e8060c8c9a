/*
 * Maps linear tween progress to eased progress with one closed formula per curve, keeping no state
 * and leaving out-of-range input unclamped.
 */
#include "platform/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace rv {
namespace {

// How far the back eases overshoot: about 10% of the change.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

}  // namespace

float EaseValue(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return -0.5f * (std::cos(std::numbers::pi_v<float> * t) - 1.0f);
    case Ease::InBack:
      // Negative while t is below about 0.63; t = 0.5 gives about -0.088.
      return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
    case Ease::OutBack: {
      const float u = t - 1.0f;
      // InBack mirrored through u = t - 1, so t = 0.5 gives about 1.088.
      return u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f;
    }
  }
  return t;
}

}  // namespace rv
