#include "platform/racing/RacingLine.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

// Drops the height, so that a crest or a dip does not count as a bend.
glm::vec2 Flat(const glm::vec3& p) {
  return {p.x, p.z};
}

// Radius of the circle through three points seen from above; kStraightRadius when they are in line.
float BendRadius(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  const glm::vec2 ab = Flat(b) - Flat(a);
  const glm::vec2 bc = Flat(c) - Flat(b);
  const glm::vec2 ca = Flat(a) - Flat(c);
  // The cross product is twice the triangle's area, and the circle's radius is the product of the
  // sides over four times the area. For (0, 0), (10, 0), (10, 10) that is 10 * 10 * 14.14 / (2 *
  // 100), about 7.07.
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
  segments_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    Segment& s = segments_[i];
    s.along = points_[(i + 1) % n] - points_[i];
    s.squared = glm::dot(s.along, s.along);
    s.length = std::sqrt(s.squared);
    s.middle = points_[i] + s.along * 0.5f;
    s.halfLength = s.length * 0.5f;
  }
  segmentOfMetre_.resize(static_cast<std::size_t>(std::ceil(length_)) + 1);
  std::size_t at = 0;
  for (std::size_t m = 0; m < segmentOfMetre_.size(); ++m) {
    while (at + 1 < n && start_[at + 1] <= static_cast<float>(m)) {
      ++at;
    }
    segmentOfMetre_[m] = static_cast<std::uint32_t>(at);
  }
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
  // Nearly every distance asked for lies within a lap of the start, where the remainder is the
  // distance itself or one lap off it: both exact in floats, so the same as the division's.
  if (distance >= 0.0f && distance < length_) {
    return distance;
  }
  if (distance >= length_ && distance < 2.0f * length_) {
    return distance - length_;
  }
  if (distance < 0.0f && distance > -length_) {
    return distance + length_;
  }
  float d = std::fmod(distance, length_);
  return d < 0.0f ? d + length_ : d;
}

std::size_t RacingLine::SegmentAt(float distance) const {
  const float d = Wrap(distance);
  // The last segment that starts at or before d.
  const std::size_t n = start_.size();
  // The table answers for the whole metre below d, and the loops correct the rest. With points at
  // 0, 3.2 and 6 m, d = 3.5 reads segment 0 for metre 3 and steps on to segment 1. The table has
  // no entries on an empty line, so callers must test Empty() first.
  std::size_t i = segmentOfMetre_[std::min(static_cast<std::size_t>(d), segmentOfMetre_.size() - 1)];
  while (i > 0 && start_[i] > d) {
    --i;
  }
  while (i + 1 < n && start_[i + 1] <= d) {
    ++i;
  }
  return i;
}

glm::vec3 RacingLine::PointAt(float distance) const {
  if (Empty()) {
    return glm::vec3(0.0f);
  }
  const float d = Wrap(distance);
  const std::size_t i = SegmentAt(d);
  const std::size_t j = (i + 1) % points_.size();
  // The closing segment ends at length_, since start_[0] is 0 and would give a negative length.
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
  // The value belongs to the point that begins the segment; it is not blended towards the next
  // one.
  return radius_[SegmentAt(distance)];
}

float RacingLine::NearestOnSegment(std::size_t i, const glm::vec3& position, float& squared) const {
  const Segment& s = segments_[i];
  const glm::vec3 a = points_[i];
  // Projects onto the segment and clamps to its ends, so a position beyond either end is nearest
  // to that end point.
  const float t =
      s.squared > 0.0f ? std::clamp(glm::dot(position - a, s.along) / s.squared, 0.0f, 1.0f) : 0.0f;
  const glm::vec3 q = a + s.along * t;
  squared = glm::dot(position - q, position - q);
  return t;
}

float RacingLine::NearestDistance(const glm::vec3& position) const {
  std::size_t bestSegment = 0;
  float bestT = 0.0f;
  float bestSquared = INFINITY;
  // Looks at the whole lap, so it needs no hint; on an empty line the loop does not run and the
  // result is 0.
  for (std::size_t i = 0; i < points_.size(); ++i) {
    float squared = 0.0f;
    const float t = NearestOnSegment(i, position, squared);
    if (squared < bestSquared) {
      bestSquared = squared;
      bestSegment = i;
      bestT = t;
    }
  }
  if (!(bestSquared < INFINITY)) {
    return 0.0f;
  }
  // A hit on the very end of the closing segment gives the full length, which wraps to 0.
  return Wrap(start_[bestSegment] + bestT * segments_[bestSegment].length);
}

float RacingLine::NearestDistance(const glm::vec3& position, float hint) const {
  if (Empty()) {
    return 0.0f;
  }
  const std::size_t n = points_.size();
  const std::size_t first = SegmentAt(hint - kSearchBehind);
  const std::size_t last = SegmentAt(hint + kSearchAhead);
  // The segment of the hint lies in the stretch and the car has moved little since, so its distance
  // bounds the nearest from the start: then only the segments whose balls come within that bound
  // (with room for the rounding of the distances) are measured, a few about the car. The answer is
  // the stretch's first nearest segment in driving order, as a walk over every segment would find:
  // a segment passed over is farther than the bound, so it is neither the nearest nor level with it.
  float bound = 0.0f;
  NearestOnSegment(SegmentAt(hint), position, bound);
  // Not a number (a lost car) compares false, so nothing is passed over.
  float reach = std::sqrt(bound * 1.001f + 1e-4f);
  std::size_t bestSegment = n;
  float bestT = 0.0f;
  float bestSquared = INFINITY;
  const auto visit = [&](std::size_t i) {
    const Segment& s = segments_[i];
    const glm::vec3 off = position - s.middle;
    const float within = s.halfLength + reach;
    if (glm::dot(off, off) > within * within) {
      return;
    }
    float squared = 0.0f;
    const float t = NearestOnSegment(i, position, squared);
    if (squared < bestSquared) {
      bestSquared = squared;
      bestSegment = i;
      bestT = t;
      if (squared < bound) {
        bound = squared;
        reach = std::sqrt(bound * 1.001f + 1e-4f);
      }
    }
  };
  if (first <= last) {
    for (std::size_t i = first; i <= last; ++i) {
      visit(i);
    }
  } else {
    for (std::size_t i = first; i < n; ++i) {
      visit(i);
    }
    for (std::size_t i = 0; i <= last; ++i) {
      visit(i);
    }
  }
  if (bestSegment == n) {
    return Wrap(hint);
  }
  return Wrap(start_[bestSegment] + bestT * segments_[bestSegment].length);
}

}  // namespace rv
