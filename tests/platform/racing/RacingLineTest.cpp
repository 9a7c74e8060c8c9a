#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <vector>

#include "platform/racing/RacingLine.h"

namespace rv::test {
namespace {

// A wobbly closed loop with uneven spacing (0.6 m to 7 m between points) and a hairpin, so that the
// look-ups by distance and the nearest-point search meet short and long segments, tight bends and
// the join at the end of the lap.
RacingLine Wobbly() {
  std::vector<glm::vec3> points;
  float angle = 0.0f;
  int i = 0;
  while (angle < 6.2831853f) {
    const float radius =
        120.0f + 25.0f * std::sin(angle * 5.0f) + (angle > 3.0f && angle < 3.3f ? -60.0f : 0.0f);
    points.emplace_back(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
    angle += (i % 3 == 0 ? 0.005f : 0.055f) * (1.0f + 0.5f * std::sin(angle * 3.0f));
    ++i;
  }
  return RacingLine(points);
}

TEST(RacingLineTest, LookUpsByDistanceAgreeWithAWalkAlongThePoints) {
  const RacingLine line = Wobbly();
  ASSERT_FALSE(line.Empty());
  const std::vector<glm::vec3>& p = line.Points();
  const std::size_t n = p.size();
  std::vector<float> start(n + 1, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    start[i + 1] = start[i] + glm::distance(p[i], p[(i + 1) % n]);
  }
  ASSERT_FLOAT_EQ(start[n], line.Length());
  // Every distance at 0.37 m steps over three laps, from a lap before the start: wrapped, then the
  // segment found by walking, then the point on it.
  for (float d = -line.Length(); d < 2.0f * line.Length(); d += 0.37f) {
    float wrapped = std::fmod(d, line.Length());
    if (wrapped < 0.0f) {
      wrapped += line.Length();
    }
    std::size_t i = 0;
    while (i + 1 < n && start[i + 1] <= wrapped) {
      ++i;
    }
    const float t = (wrapped - start[i]) / (start[i + 1] - start[i]);
    const glm::vec3 expected = glm::mix(p[i], p[(i + 1) % n], t);
    ASSERT_LT(glm::distance(line.PointAt(d), expected), 1e-3f) << "at " << d;
  }
}

TEST(RacingLineTest, TheSearchFromAHintFindsWhatTheWholeSearchFinds) {
  // A car near the line, the hint where it was a step ago: the nearest point along the stretch
  // searched is the nearest on the whole line, to the bit.
  const RacingLine line = Wobbly();
  int checked = 0;
  for (float d = 0.0f; d < line.Length(); d += 0.53f) {
    const glm::vec3 along = line.TangentAt(d);
    const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), along));
    for (float offset : {-3.0f, 0.0f, 1.5f}) {
      const glm::vec3 at = line.PointAt(d) + side * offset;
      const float whole = line.NearestDistance(at);
      for (float lag : {-1.0f, 0.0f, 2.0f}) {
        ASSERT_EQ(line.NearestDistance(at, d + lag), whole) << "at " << d << ", offset " << offset;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

TEST(RacingLineTest, TheSearchFromAHintIsAWalkOverItsStretch) {
  // Anywhere, near the line or far from it, with a hint near the car or far from it: the search gives
  // to the bit what a walk over every segment of its stretch (kSearchBehind behind the hint to
  // kSearchAhead ahead, in driving order, the first of equals) gives, though it measures only a few.
  const RacingLine line = Wobbly();
  const std::vector<glm::vec3>& p = line.Points();
  const std::size_t n = p.size();
  std::vector<float> start(n, 0.0f);
  for (std::size_t i = 1; i < n; ++i) {
    start[i] = start[i - 1] + glm::distance(p[i - 1], p[i]);
  }
  const auto segmentAt = [&](float d) {
    d = std::fmod(d, line.Length());
    if (d < 0.0f) {
      d += line.Length();
    }
    std::size_t i = 0;
    while (i + 1 < n && start[i + 1] <= d) {
      ++i;
    }
    return i;
  };
  const auto walk = [&](const glm::vec3& at, float hint) {
    std::size_t best = n;
    float bestT = 0.0f;
    float bestSquared = INFINITY;
    const std::size_t last = segmentAt(hint + RacingLine::kSearchAhead);
    for (std::size_t i = segmentAt(hint - RacingLine::kSearchBehind);; i = (i + 1) % n) {
      const glm::vec3 a = p[i];
      const glm::vec3 along = p[(i + 1) % n] - a;
      const float squaredLength = glm::dot(along, along);
      const float t = squaredLength > 0.0f
                          ? std::clamp(glm::dot(at - a, along) / squaredLength, 0.0f, 1.0f)
                          : 0.0f;
      const glm::vec3 q = a + along * t;
      const float squared = glm::dot(at - q, at - q);
      if (squared < bestSquared) {
        best = i;
        bestT = t;
        bestSquared = squared;
      }
      if (i == last) {
        break;
      }
    }
    float d = start[best] + bestT * std::sqrt(glm::dot(p[(best + 1) % n] - p[best], p[(best + 1) % n] - p[best]));
    return d < line.Length() ? d : d - line.Length();
  };
  int checked = 0;
  for (float d = 0.0f; d < line.Length(); d += 0.71f) {
    const glm::vec3 along = line.TangentAt(d);
    const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), along));
    for (float offset : {-40.0f, -2.0f, 0.0f, 0.3f, 6.0f, 70.0f}) {
      const glm::vec3 at = line.PointAt(d) + side * offset + glm::vec3(0.0f, offset * 0.1f, 0.0f);
      for (float lag : {-30.0f, -1.0f, 0.0f, 2.5f, 25.0f, 300.0f}) {
        const float hint = d + lag;
        ASSERT_EQ(line.NearestDistance(at, hint), walk(at, hint))
            << "at " << d << ", offset " << offset << ", hint " << hint;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 10000);
}

}  // namespace
}  // namespace rv::test
