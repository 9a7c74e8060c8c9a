// The turntable: a steady turn about the object's own up axis, whatever the frame rate.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "garage/TurntableSpin.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace rv::garage::test {
namespace {

// Measures how far the turntable has turned after a known time and compares it with speed times
// seconds. The angle between two rotations is twice the arc cosine of their dot product; its
// absolute value is taken because q and -q are the same rotation, and it is capped at 1 because
// rounding could push it past the range acos accepts.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
  const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2.0f * std::acos(d));
}

TEST(car_display_rotateTest, TurnsSpeedDegreesPerSecondAboutItsOwnUpAtAnyFrameRate) {
  Log::SetStderr(false);
  for (double frame : {1.0 / 64.0, 1.0 / 16.0}) {
    SCOPED_TRACE(frame);
    Engine engine;
    GameObject* table = engine.world().CreateObject("Turntable");
    table->transform().SetEulerAngles({20.0f, 0.0f, 10.0f});  // tilted: own up is not the world's
    const glm::quat start = table->transform().Rotation();
    const glm::vec3 up = table->transform().Up();
    table->AddComponent<TurntableSpin>()->speed = 30.0f;
    // Two seconds either way: 128 short frames or 32 long ones.
    const int frames = static_cast<int>(std::lround(2.0 / frame));
    for (int i = 0; i < frames; ++i) {
      engine.Frame(frame);
    }
    // Multiplying on the right turns about the object's own axis; on the left it would be the
    // world's. Two seconds at 30 degrees make 60.
    const glm::quat expected = start * glm::angleAxis(glm::radians(60.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat opposite = start * glm::angleAxis(glm::radians(-60.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    // Either direction of turning is accepted, so the nearer of the two targets counts.
    const float error = std::min(AngleBetween(table->transform().Rotation(), expected),
                                 AngleBetween(table->transform().Rotation(), opposite));
    EXPECT_LT(error, 0.05f);
    EXPECT_NEAR(AngleBetween(table->transform().Rotation(), start), 60.0f, 0.05f);
    const glm::vec3 upNow = table->transform().Up();
    // A turn about the world's up would have swung this tilted axis away.
    EXPECT_NEAR(glm::length(upNow - up), 0.0f, 1e-4f);
  }
}

TEST(car_display_rotateTest, DefaultSpeedIsTenDegreesPerSecond) {
  Log::SetStderr(false);
  Engine engine;
  GameObject* car = engine.world().CreateObject("Car");
  car->AddComponent<TurntableSpin>();
  const glm::quat start = car->transform().Rotation();
  for (int i = 0; i < 64; ++i) {
    engine.Frame(1.0 / 64.0);
  }
  // 64 frames of 1/64 second are one second, hence ten degrees.
  EXPECT_NEAR(AngleBetween(car->transform().Rotation(), start), 10.0f, 0.05f);
}

}  // namespace
}  // namespace rv::garage::test
