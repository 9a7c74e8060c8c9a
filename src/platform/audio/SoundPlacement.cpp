#include "platform/audio/SoundPlacement.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace rv {

float SoundPlacement::Attenuation(float distance, float minDistance, float maxDistance) {
  if (!std::isfinite(distance)) {
    return 0.0f;
  }
  const float near = std::max(minDistance, 0.01f);
  const float far = std::max(maxDistance, near);
  if (distance >= far) {
    return 0.0f;
  }
  float gain = distance <= near ? 1.0f : near / distance;
  const float fadeFrom = 0.8f * far;
  if (distance > fadeFrom) {
    gain *= (far - distance) / (far - fadeFrom);
  }
  return gain;
}

float SoundPlacement::Pan(const glm::vec3& listener, const glm::vec3& right, const glm::vec3& source) {
  const glm::vec3 offset = source - listener;
  const float distance = glm::length(offset);
  if (!(distance > 1e-4f) || !std::isfinite(distance)) {
    return 0.0f;
  }
  const float side = std::clamp(glm::dot(offset / distance, right), -1.0f, 1.0f);
  return kMaxPan * side * std::min(1.0f, distance / kCentreRadius);
}

float SoundPlacement::Doppler(float closingSpeed, float level) {
  if (!std::isfinite(closingSpeed) || !std::isfinite(level) || level <= 0.0f) {
    return 1.0f;
  }
  // Any speed a car reaches is far below the speed of sound; the bound only keeps a jump in the
  // reported positions (a rescue, a camera cut) from making a squeal.
  const float speed = std::clamp(closingSpeed * level, -0.5f * kSpeedOfSound, 0.5f * kSpeedOfSound);
  return std::clamp(kSpeedOfSound / (kSpeedOfSound - speed), 0.5f, 2.0f);
}

}  // namespace rv
