/*
 * Follows a car with a map marker and compares where the marker stands and points with fixed
 * vectors. SetTarget places the marker at once and fixes its height as the car's y at that moment
 * plus heightAbove, so heightAbove is set first. From then on a frame takes over the car's x, z
 * and flat heading and leaves the height alone. With no target, through destruction or by hand,
 * the marker keeps its last pose.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <string>

#include "RacingFixture.h"
#include "platform/core/Transform.h"
#include "platform/racing/MapMarker.h"

namespace rv::test {
namespace {

class MapMarkerTest : public RacingTest {
 protected:
  MapMarkerTest() {
    car = world().CreateObject("enemyCar1");
    car->transform().SetPosition({3, 2, 4});
    marker = world().CreateObject("opponentPointer")->AddComponent<MapMarker>();
    // Far from the car, so that a marker which is never moved cannot pass for a placed one.
    marker->transform().SetPosition({-50, -50, -50});
    Frames(1);
  }
  glm::vec3 MarkerAt() const { return marker->transform().Position(); }

  GameObject* car = nullptr;
  MapMarker* marker = nullptr;
};

::testing::AssertionResult Near(const glm::vec3& got, const glm::vec3& want) {
  if (glm::all(glm::epsilonEqual(got, want, 1e-4f))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want ("
                                       << want.x << ", " << want.y << ", " << want.z << ")";
}

TEST_F(MapMarkerTest, StaysAboveTheCarAtTheHeightItStartedWithAndTurnsWithItsHeading) {
  marker->heightAbove = 25.0f;
  // Fixes the height at 2 + 25 = 27, which the rows below expect while the car's y goes from -3 to
  // 9.
  marker->SetTarget(car);
  EXPECT_EQ(marker->Target(), car);
  EXPECT_TRUE(Near(MarkerAt(), {3, 27, 4}));  // placed at once, not after a frame at the template's spot

  struct Row {
    glm::vec3 at;
    glm::vec3 euler;    // car's pitch, yaw, roll in degrees
    glm::vec3 heading;  // where the marker should point, flat
  };
  const Row rows[] = {
      {{10, 2, -5}, {0, 0, 0}, {0, 0, 1}},
      {{10, 9, -5}, {0, 90, 0}, {1, 0, 0}},  // climbing a ramp does not lift the marker
      {{-4, -3, 8}, {0, 180, 0}, {0, 0, -1}},
      {{0, 2, 0}, {20, -90, 0}, {-1, 0, 0}},                      // nose up: still flat
      {{1, 2, 1}, {-15, 45, 30}, {0.70710678f, 0, 0.70710678f}},  // pitched and rolled on a bank
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.euler.y));
    car->transform().SetPosition(row.at);
    car->transform().SetEulerAngles(row.euler);
    Frames(1);
    EXPECT_TRUE(Near(MarkerAt(), {row.at.x, 27, row.at.z}));
    EXPECT_TRUE(Near(marker->transform().Forward(), row.heading));
    EXPECT_TRUE(Near(marker->transform().Up(), {0, 1, 0}));
  }
}

TEST_F(MapMarkerTest, ADestroyedCarLeavesItsMarkerWhereItWasLastSeen) {
  marker->heightAbove = 10.0f;
  marker->SetTarget(car);
  car->transform().SetPosition({20, 5, 30});
  car->transform().SetEulerAngles({0, 90, 0});
  Frames(1);
  // 12 is the car's starting y of 2 plus 10; its later y of 5 has no say.
  ASSERT_TRUE(Near(MarkerAt(), {20, 12, 30}));

  Destroy(car);
  Frames(3);
  EXPECT_EQ(marker->Target(), nullptr);
  EXPECT_TRUE(Near(MarkerAt(), {20, 12, 30}));
  EXPECT_TRUE(Near(marker->transform().Forward(), {1, 0, 0}));

  // Cleared by hand the same way: the marker keeps still.
  GameObject* other = world().CreateObject("enemyCar2");
  other->transform().SetPosition({-7, 1, -7});
  marker->SetTarget(other);
  // No frame runs between the two calls, so the place checked below, with y = 1 + 10, comes from
  // SetTarget alone.
  marker->SetTarget(nullptr);
  other->transform().SetPosition({100, 100, 100});
  Frames(1);
  EXPECT_TRUE(Near(MarkerAt(), {-7, 11, -7}));
}

}  // namespace
}  // namespace rv::test
