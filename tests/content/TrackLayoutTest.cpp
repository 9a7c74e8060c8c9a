#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "content/TrackLayout.h"

namespace rv::content {
namespace {

constexpr float kPi = 3.14159265f;

// How far apart two distances on a lap are, either way round.
float LapGap(const TrackLayout& t, float a, float b) {
  float d = std::abs(t.WrapDistance(a) - t.WrapDistance(b));
  return std::min(d, t.lapLength - d);
}

// A circle of radius 100 through the origin, driven from the origin along +Z and bending left (to -X),
// so its centre is at (-100, 0, 0).
TrackLayout Circle(int points = 24) {
  TrackLayout t;
  t.roadWidth = 12.0f;
  for (int i = 0; i < points; ++i) {
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(points);
    t.controlPoints.emplace_back(-100.0f + 100.0f * std::cos(a), 0.0f, 100.0f * std::sin(a));
  }
  t.SmoothCentreLine();
  return t;
}

// Two straights 30 m apart joined by tight ends: a hairpin at each end.
TrackLayout Paperclip() {
  TrackLayout t;
  t.roadWidth = 10.0f;
  t.controlPoints = {{0, 0, 0},     {0, 0, 60},    {0, 0, 120},  {-4, 0, 136}, {-15, 0, 142},
                     {-26, 0, 136}, {-30, 0, 120}, {-30, 0, 60}, {-30, 0, 0},  {-30, 0, -60},
                     {-26, 0, -76}, {-15, 0, -82}, {-4, 0, -76}, {0, 0, -60}};
  t.SmoothCentreLine();
  return t;
}

TEST(TrackLayoutTest, ACircleKeepsItsRadiusLengthAndBendsLeft) {
  const TrackLayout t = Circle();
  const glm::vec3 centre(-100.0f, 0.0f, 0.0f);
  EXPECT_NEAR(t.lapLength, 2.0f * kPi * 100.0f, 2.0f);
  EXPECT_NEAR(glm::length(t.finishLine), 0.0f, 1e-4f);
  EXPECT_GT(t.finishForward.z, 0.999f);
  ASSERT_GT(t.centreLine.size(), 300u);
  for (const TrackLayout::Sample& s : t.centreLine) {
    SCOPED_TRACE(s.distance);
    glm::vec3 out = glm::normalize(s.position - centre);
    EXPECT_NEAR(glm::length(s.position - centre), 100.0f, 0.3f);
    EXPECT_NEAR(glm::dot(s.tangent, out), 0.0f, 0.01f);
    EXPECT_NEAR(s.curvature, -0.01f, 0.0005f);  // bending left
    // The driver's right on a left-hand circle points away from its centre.
    EXPECT_GT(glm::dot(t.RightAt(s.distance), out), 0.999f);
    // A bend this wide only draws the racing line part of the way in, but in it is.
    EXPECT_LT(glm::length(t.RacingPointAt(s.distance) - centre), 100.0f - 1.0f);
  }
}

TEST(TrackLayoutTest, DistancesAndSideOffsetsSurviveARoundTrip) {
  for (const TrackLayout& t : {Circle(), Paperclip(), TestTrack()}) {
    SCOPED_TRACE(t.lapLength);
    for (float d = 0.0f; d < t.lapLength; d += 7.3f) {
      for (float lateral : {-4.0f, 0.0f, 3.0f}) {
        SCOPED_TRACE(testing::Message() << "distance " << d << " lateral " << lateral);
        glm::vec3 p = t.OffsetPointAt(d, lateral);
        TrackLayout::Location at = t.Locate(p);
        EXPECT_LT(LapGap(t, at.distance, d), 0.3f);
        EXPECT_NEAR(at.lateral, lateral, 0.05f);
        EXPECT_LT(LapGap(t, t.NearestDistance(p), d), 0.3f);
        // The cheap local search agrees while the car is where it was last step, give or take.
        TrackLayout::Location near = t.LocateNear(p, d + 6.0f, 30.0f);
        EXPECT_LT(LapGap(t, near.distance, at.distance), 0.2f);
        EXPECT_NEAR(near.lateral, at.lateral, 0.01f);
      }
    }
  }
}

TEST(TrackLayoutTest, TheRoadLocatorAnswersAsLocateToTheBit) {
  for (const TrackLayout& t : {Circle(), Paperclip(), TestTrack()}) {
    SCOPED_TRACE(t.lapLength);
    const RoadLocator road(t);
    glm::vec3 low(1e9f), high(-1e9f);
    for (const TrackLayout::Sample& s : t.centreLine) {
      low = glm::min(low, s.position);
      high = glm::max(high, s.position);
    }
    std::vector<glm::vec3> points;
    // Across the track and well beyond it, on every sample and halfway between samples (where two
    // segments are equally near), and a point that is not a number.
    for (float x = low.x - 300.0f; x <= high.x + 300.0f; x += 3.7f) {
      for (float z = low.z - 300.0f; z <= high.z + 300.0f; z += 4.1f) {
        points.emplace_back(x, 0.0f, z);
      }
    }
    for (std::size_t i = 0; i < t.centreLine.size(); ++i) {
      const glm::vec3& a = t.centreLine[i].position;
      const glm::vec3& b = t.centreLine[(i + 1) % t.centreLine.size()].position;
      points.insert(points.end(), {a, (a + b) * 0.5f, a + glm::vec3(0.0f, 5.0f, 0.0f)});
    }
    points.emplace_back(std::nanf(""), 0.0f, 0.0f);
    for (const glm::vec3& p : points) {
      const TrackLayout::Location want = t.Locate(p);
      const TrackLayout::Location got = road.Locate(p);
      ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0)
          << p.x << ", " << p.z << ": " << got.distance << " / " << got.lateral << " instead of " << want.distance
          << " / " << want.lateral;
    }
  }
  // A layout too short to search answers as Locate does.
  TrackLayout empty;
  const RoadLocator none(empty);
  EXPECT_EQ(none.Locate({1.0f, 0.0f, 2.0f}).distance, 0.0f);
}

TEST(TrackLayoutTest, LocateNearSearchesOnlyItsWindow) {
  const TrackLayout t = Paperclip();
  // A point on the far straight, 30 m across from the start straight: the whole-lap search finds the
  // far straight, a search around the start finds the best point of the start straight instead.
  const float across = t.NearestDistance({-30.0f, 0.0f, 30.0f});
  EXPECT_NEAR(t.PointAt(across).x, -30.0f, 0.1f);
  TrackLayout::Location near = t.LocateNear({-30.0f, 0.0f, 30.0f}, 30.0f, 20.0f);
  EXPECT_NEAR(t.PointAt(near.distance).x, 0.0f, 0.1f);
  EXPECT_NEAR(near.lateral, -30.0f, 0.1f);
  // A window wider than the lap is the whole lap.
  EXPECT_NEAR(t.LocateNear({-30.0f, 0.0f, 30.0f}, 30.0f, 10000.0f).distance, across, 1e-3f);
}

TEST(TrackLayoutTest, DistancesWrapIntoTheLap) {
  const TrackLayout t = Circle();
  const float lap = t.lapLength;
  EXPECT_NEAR(t.WrapDistance(-8.0f), lap - 8.0f, 1e-3f);
  EXPECT_NEAR(t.WrapDistance(lap + 3.0f), 3.0f, 1e-3f);
  EXPECT_EQ(t.WrapDistance(lap), 0.0f);
  EXPECT_NEAR(t.DistanceAhead(lap - 5.0f, 5.0f), 10.0f, 1e-3f);
  EXPECT_NEAR(t.DistanceAhead(5.0f, lap - 5.0f), lap - 10.0f, 1e-3f);
  EXPECT_LT(glm::length(t.PointAt(-8.0f) - t.PointAt(lap - 8.0f)), 1e-3f);
  // Behind the finish line of a left-hand circle lies to the right of it, below z = 0.
  EXPECT_LT(t.PointAt(-8.0f).z, -7.0f);
}

TEST(TrackLayoutTest, WidthsFollowTheControlPointsWithoutJumps) {
  TrackLayout t;
  t.controlPoints = Circle(8).controlPoints;
  t.SmoothCentreLine({10, 20, 10, 20, 10, 20, 10, 20});
  EXPECT_NEAR(t.WidthAt(0.0f), 10.0f, 1e-3f);
  EXPECT_NEAR(t.WidthAt(t.NearestDistance(t.controlPoints[1])), 20.0f, 0.05f);
  float previous = t.centreLine.back().width;
  for (const TrackLayout::Sample& s : t.centreLine) {
    EXPECT_GE(s.width, 10.0f - 1e-3f);
    EXPECT_LE(s.width, 20.0f + 1e-3f);
    EXPECT_LT(std::abs(s.width - previous), 0.5f) << s.distance;
    previous = s.width;
  }
}

TEST(TrackLayoutTest, RoadMeshIsAClosedRibbonFacingUp) {
  const TrackLayout t = Paperclip();
  const TrackMesh mesh = t.RoadMesh();
  const std::size_t n = t.centreLine.size();
  ASSERT_EQ(mesh.positions.size(), 2 * (n + 1));
  ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
  ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
  ASSERT_EQ(mesh.indices.size(), 6 * n);
  // The last pair repeats the first: no gap at the finish line.
  EXPECT_EQ(mesh.positions[2 * n], mesh.positions[0]);
  EXPECT_EQ(mesh.positions[2 * n + 1], mesh.positions[1]);
  for (std::size_t j = 0; j < n; ++j) {
    const TrackLayout::Sample& s = t.centreLine[j];
    const glm::vec3& left = mesh.positions[2 * j];
    const glm::vec3& right = mesh.positions[2 * j + 1];
    EXPECT_LT(glm::length((left + right) * 0.5f - s.position), 1e-3f);
    EXPECT_NEAR(glm::length(right - left), s.width, 1e-3f);
    EXPECT_GT(glm::dot(right - left, t.RightAt(s.distance)), 0.0f);
  }
  for (std::size_t k = 0; k < mesh.indices.size(); k += 3) {
    ASSERT_LT(mesh.indices[k], mesh.positions.size());
    ASSERT_LT(mesh.indices[k + 1], mesh.positions.size());
    ASSERT_LT(mesh.indices[k + 2], mesh.positions.size());
    const glm::vec3& a = mesh.positions[mesh.indices[k]];
    const glm::vec3 face =
        glm::cross(mesh.positions[mesh.indices[k + 1]] - a, mesh.positions[mesh.indices[k + 2]] - a);
    EXPECT_GT(face.y, 0.0f) << "triangle " << k / 3;
    EXPECT_GT(glm::dot(face, mesh.normals[mesh.indices[k]]), 0.0f);
  }
}

TEST(TrackLayoutTest, BarriersStandOutsideTheEdgesAndFaceTheRoad) {
  const TrackLayout t = Paperclip();
  for (TrackLayout::Side side : {TrackLayout::Side::Left, TrackLayout::Side::Right}) {
    SCOPED_TRACE(side == TrackLayout::Side::Left ? "left" : "right");
    const TrackMesh mesh = t.BarrierMesh(side, 1.5f, 1.0f);
    const std::size_t n = t.centreLine.size();
    ASSERT_EQ(mesh.positions.size(), 2 * (n + 1));
    ASSERT_EQ(mesh.indices.size(), 6 * n);
    for (std::size_t j = 0; j < n; ++j) {
      const TrackLayout::Sample& s = t.centreLine[j];
      const glm::vec3& bottom = mesh.positions[2 * j];
      EXPECT_NEAR(glm::length(bottom - s.position), s.width * 0.5f + 1.0f, 1e-3f);
      EXPECT_NEAR(mesh.positions[2 * j + 1].y - bottom.y, 1.5f, 1e-4f);
      float sideOf = glm::dot(bottom - s.position, t.RightAt(s.distance));
      EXPECT_EQ(sideOf > 0.0f, side == TrackLayout::Side::Right);
    }
    for (std::size_t k = 0; k < mesh.indices.size(); k += 3) {
      const glm::vec3& a = mesh.positions[mesh.indices[k]];
      const glm::vec3 face =
          glm::cross(mesh.positions[mesh.indices[k + 1]] - a, mesh.positions[mesh.indices[k + 2]] - a);
      const glm::vec3 towardsRoad = t.PointAt(t.NearestDistance(a)) - a;
      EXPECT_GT(glm::dot(face, towardsRoad), 0.0f) << "triangle " << k / 3;
      EXPECT_GT(glm::dot(mesh.normals[mesh.indices[k]], towardsRoad), 0.0f);
    }
  }
}

TEST(TrackLayoutTest, RacingLineCutsToTheInsideOfBendsAndStaysOnTheRoad) {
  const TrackLayout t = Paperclip();
  ASSERT_EQ(t.racingLine.size(), t.centreLine.size());
  float length = 0.0f;
  for (std::size_t j = 0; j < t.centreLine.size(); ++j) {
    const TrackLayout::Sample& s = t.centreLine[j];
    const TrackLayout::Location at = t.Locate(t.racingLine[j]);
    EXPECT_LE(std::abs(at.lateral), s.width * 0.5f - 1.9f) << s.distance;
    // Through the middle of the hairpins the line is on the inside, the side the bend turns to.
    if (std::abs(s.curvature) > 1.0f / 20.0f) {
      EXPECT_GT(at.lateral * s.curvature, 0.0f) << s.distance;
      EXPECT_GT(std::abs(at.lateral), 1.0f) << s.distance;
    }
    length += glm::length(t.racingLine[(j + 1) % t.racingLine.size()] - t.racingLine[j]);
  }
  EXPECT_LT(length, t.lapLength - 5.0f);
}

TEST(TrackLayoutTest, TheTestTrackStandsOnItsOwnCentreLine) {
  const TrackLayout t = TestTrack();
  ASSERT_EQ(t.checkpoints.size(), 8u);
  EXPECT_LT(glm::length(t.finishLine), 1e-4f);
  float previous = 0.0f;
  for (const TrackLayout::Checkpoint& c : t.checkpoints) {
    EXPECT_GT(c.distance, previous);
    previous = c.distance;
    EXPECT_LT(std::abs(t.Locate(c.position).lateral), 0.05f);
    glm::vec3 travel = glm::normalize(t.PointAt(c.distance + 1.0f) - t.PointAt(c.distance - 1.0f));
    EXPECT_GT(glm::dot(c.forward, travel), 0.99f);
  }
}

TEST(TrackLayoutTest, ALayoutWithoutCentreLineAnswersSafely) {
  TrackLayout t;
  t.finishLine = {5.0f, 0.0f, 2.0f};
  t.controlPoints = {{0, 0, 0}, {0, 0, 10}, {-10, 0, 10}};  // too few to smooth
  t.SmoothCentreLine();
  EXPECT_TRUE(t.centreLine.empty());
  EXPECT_EQ(t.lapLength, 0.0f);
  EXPECT_EQ(t.PointAt(12.0f), t.finishLine);
  EXPECT_EQ(t.RacingPointAt(12.0f), t.finishLine);
  EXPECT_EQ(t.TangentAt(12.0f), t.finishForward);
  EXPECT_EQ(t.Locate({1, 2, 3}).distance, 0.0f);
  EXPECT_EQ(t.LocateNear({1, 2, 3}, 4.0f, 5.0f).distance, 0.0f);
  EXPECT_TRUE(t.RoadMesh().positions.empty());
  EXPECT_EQ(t.WrapDistance(7.0f), 0.0f);
}

}  // namespace
}  // namespace rv::content
