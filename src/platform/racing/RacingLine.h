#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace rv {

/// A closed line around a track that drivers follow: points in driving order (the last joins the
/// first), with the distance along the line and how sharply it bends at each point.
class RacingLine {
 public:
  RacingLine() = default;
  /// At least three points, a few metres apart; closer points are merged.
  explicit RacingLine(std::vector<glm::vec3> points);

  bool Empty() const { return points_.size() < 3; }
  /// Length of one lap, metres.
  float Length() const { return length_; }
  const std::vector<glm::vec3>& Points() const { return points_; }

  /// The point `distance` metres along the line (any value: it wraps round the lap).
  glm::vec3 PointAt(float distance) const;
  /// The unit direction of travel there.
  glm::vec3 TangentAt(float distance) const;
  /// The radius of the bend there, metres (a large number on a straight).
  float RadiusAt(float distance) const;
  /// The distance along the line of the point nearest to `position`. With `hint` (the distance found
  /// last time) only the stretch from kSearchBehind metres behind to kSearchAhead ahead of it is
  /// searched, so a driver never jumps to a part of the track that merely passes close by. A car covers
  /// at most a couple of metres a step, so the stretch is ample when called every step.
  float NearestDistance(const glm::vec3& position) const;
  float NearestDistance(const glm::vec3& position, float hint) const;

  /// Straight straights have no bend; this radius stands for them.
  static constexpr float kStraightRadius = 1.0e4f;
  static constexpr float kSearchBehind = 15.0f;
  static constexpr float kSearchAhead = 40.0f;

 private:
  float Wrap(float distance) const;
  std::size_t SegmentAt(float distance) const;
  /// How far along segment i (0 to 1) the point nearest to `position` lies, and its squared distance.
  float NearestOnSegment(std::size_t i, const glm::vec3& position, float& squared) const;

  std::vector<glm::vec3> points_;
  std::vector<float> start_;   // distance along the line of each point
  std::vector<float> radius_;  // bend radius at each point
  // Each segment from its point to the next: the vector, its squared length and its length, kept so
  // that the searches every car makes every step do not work them out again.
  struct Segment {
    glm::vec3 along{0.0f};
    float squared = 0.0f;
    float length = 0.0f;
    // The ball the segment lies in (its middle, half its length): the hinted search passes over a
    // segment whose ball lies farther than the nearest point it has a bound for.
    glm::vec3 middle{0.0f};
    float halfLength = 0.0f;
  };
  std::vector<Segment> segments_;
  // For each metre of the lap, the segment its start lies on: a look-up by distance (every car, many
  // times a step) then steps over a point or two instead of searching the whole lap.
  std::vector<std::uint32_t> segmentOfMetre_;
  float length_ = 0.0f;
};

}  // namespace rv
