#pragma once

#include <cmath>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/racing/RacingLine.h"

namespace rv::test {

/// A stadium: two 150 m straights joined by half circles of 40 m, driven anticlockwise seen from
/// above, from the origin along +Z.
inline std::shared_ptr<const RacingLine> Stadium() {
  constexpr float kPi = 3.14159265f;
  std::vector<glm::vec3> points;
  const float r = 40.0f;
  for (float z = 0.0f; z < 150.0f; z += 3.0f) {
    points.push_back({0.0f, 0.0f, z});
  }
  for (float a = 0.0f; a < kPi; a += 0.05f) {
    points.push_back({-r + r * std::cos(a), 0.0f, 150.0f + r * std::sin(a)});
  }
  for (float z = 150.0f; z > 0.0f; z -= 3.0f) {
    points.push_back({-2.0f * r, 0.0f, z});
  }
  for (float a = kPi; a < 2.0f * kPi; a += 0.05f) {
    points.push_back({-r + r * std::cos(a), 0.0f, r * std::sin(a)});
  }
  return std::make_shared<const RacingLine>(points);
}

}  // namespace rv::test
