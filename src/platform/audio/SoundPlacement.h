#pragma once

#include <glm/vec3.hpp>

namespace rv {

/// How a sound placed in the world is heard by a listener: the level it keeps at its distance, the
/// side it comes from and the shift of its pitch while the distance closes or opens. Plain functions
/// of where things are; AudioOutput applies them to the spatial sources every frame.
class SoundPlacement {
 public:
  /// Metres a second.
  static constexpr float kSpeedOfSound = 343.0f;
  /// The pan of a source straight to one side: never all the way, so a car alongside is still heard
  /// a little in the other ear, as a head hears it.
  static constexpr float kMaxPan = 0.8f;
  /// Metres within which the side a source is on blends to the middle: a source at the listener's
  /// own place is on neither side, and one passing close does not swap sides in a single frame.
  static constexpr float kCentreRadius = 1.5f;

  /// The share of its volume heard at `distance`: 1 up to `minDistance`, then minDistance / distance
  /// (6 dB down each time the distance doubles), fading to 0 over the last fifth of `maxDistance`.
  static float Attenuation(float distance, float minDistance, float maxDistance);
  /// -kMaxPan (left) to kMaxPan (right): the side `source` is on for a listener at `listener`
  /// whose right hand points along `right` (a unit vector).
  static float Pan(const glm::vec3& listener, const glm::vec3& right, const glm::vec3& source);
  /// The pitch factor of a source closing on the listener at `closingSpeed` m/s (negative: going
  /// away), with `level` of the full effect; held within 0.5 to 2.
  static float Doppler(float closingSpeed, float level);
};

}  // namespace rv
