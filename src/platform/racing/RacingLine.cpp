#include "platform/racing/RacingLine.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

glm::vec2 Flat(const glm::vec3& p) {
  return {p.x, p.z};
}

// Radius of the circle through three points seen from above; kStraightRadius when they are in line.
float BendRadius(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  const glm::vec2 ab = Flat(b) - Flat(a);
  const glm::vec2 bc = Flat(c) - Flat(b);
  const glm::vec2 ca = Flat(a) - Flat(c);
  const float cross = std::fabs(ab.x * bc.y - ab.y * bc.x);
  if (cross < 1e-6f) {
    return RacingLine::kStraightRadius;
  }
  const float r = glm::length(ab) * glm::length(bc) * glm::length(ca) / (2.0f * cross);
  return std::min(r, RacingLine::kStraightRadius);
}

}  // namespace

RacingLine::RacingLine(std::vector<glm::vec3> points) {
  for (const glm::vec3& p : points) {
    if (points_.empty() || glm::distance(points_.back(), p) > 0.5f) {
      points_.push_back(p);
    }
  }
  while (points_.size() > 1 && glm::distance(points_.back(), points_.front()) <= 0.5f) {
    points_.pop_back();
  }
  if (points_.size() < 3) {
    points_.clear();
    return;
  }
  const std::size_t n = points_.size();
  start_.resize(n);
  float d = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    start_[i] = d;
    d += glm::distance(points_[i], points_[(i + 1) % n]);
  }
  length_ = d;
  std::vector<float> raw(n);
  for (std::size_t i = 0; i < n; ++i) {
    raw[i] = BendRadius(points_[(i + n - 1) % n], points_[i], points_[(i + 1) % n]);
  }
  // Neighbouring samples of one bend disagree a little; the tightest nearby one is what a driver must
  // respect.
  radius_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    radius_[i] = std::min({raw[(i + n - 1) % n], raw[i], raw[(i + 1) % n]});
  }
}

float RacingLine::Wrap(float distance) const {
  if (length_ <= 0.0f) {
    return 0.0f;
  }
  float d = std::fmod(distance, length_);
  return d < 0.0f ? d + length_ : d;
}

std::size_t RacingLine::SegmentAt(float distance) const {
  const float d = Wrap(distance);
  auto it = std::upper_bound(start_.begin(), start_.end(), d);
  return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (it - start_.begin()) - 1));
}

glm::vec3 RacingLine::PointAt(float distance) const {
  if (Empty()) {
    return glm::vec3(0.0f);
  }
  const float d = Wrap(distance);
  const std::size_t i = SegmentAt(d);
  const std::size_t j = (i + 1) % points_.size();
  const float segment = (j == 0 ? length_ : start_[j]) - start_[i];
  const float t = segment > 0.0f ? (d - start_[i]) / segment : 0.0f;
  return glm::mix(points_[i], points_[j], t);
}

glm::vec3 RacingLine::TangentAt(float distance) const {
  if (Empty()) {
    return {0.0f, 0.0f, 1.0f};
  }
  const std::size_t i = SegmentAt(distance);
  const glm::vec3 along = points_[(i + 1) % points_.size()] - points_[i];
  const float len = glm::length(along);
  return len > 0.0f ? along / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

float RacingLine::RadiusAt(float distance) const {
  if (Empty()) {
    return kStraightRadius;
  }
  return radius_[SegmentAt(distance)];
}

float RacingLine::NearestOnSegment(std::size_t i, const glm::vec3& position, float& bestSquared) const {
  const std::size_t j = (i + 1) % points_.size();
  const glm::vec3 a = points_[i];
  const glm::vec3 ab = points_[j] - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0.0f ? std::clamp(glm::dot(position - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  const glm::vec3 q = a + ab * t;
  bestSquared = glm::dot(position - q, position - q);
  return start_[i] + t * std::sqrt(len2);
}

float RacingLine::NearestDistance(const glm::vec3& position) const {
  float best = 0.0f;
  float bestSquared = INFINITY;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    float squared = 0.0f;
    float d = NearestOnSegment(i, position, squared);
    if (squared < bestSquared) {
      bestSquared = squared;
      best = d;
    }
  }
  return Wrap(best);
}

float RacingLine::NearestDistance(const glm::vec3& position, float hint) const {
  if (Empty()) {
    return 0.0f;
  }
  const std::size_t first = SegmentAt(hint - kSearchBehind);
  const std::size_t last = SegmentAt(hint + kSearchAhead);
  float best = hint;
  float bestSquared = INFINITY;
  for (std::size_t i = first;; i = (i + 1) % points_.size()) {
    float squared = 0.0f;
    float d = NearestOnSegment(i, position, squared);
    if (squared < bestSquared) {
      bestSquared = squared;
      best = d;
    }
    if (i == last) {
      break;
    }
  }
  return Wrap(best);
}

}  // namespace rv
