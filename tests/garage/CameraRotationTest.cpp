// The garage camera's orbit: idle drift, one-finger drag, and the zoom that follows the finger.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>

#include "garage/CameraRotation.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"

namespace rv::garage::test {
namespace {

constexpr double kFrame = 1.0 / 64.0;
constexpr float kT = 3.0f / 64.0f;   // the orbit step's easing per frame
constexpr float kT2 = 1.0f / 64.0f;  // the zoom's easing per frame

/// The main camera 10 units from a car that stands away from the origin, orbiting it.
class CameraRotationTest : public ::testing::Test {
 protected:
  CameraRotationTest() {
    Log::SetStderr(false);
    World& world = engine.world();
    root = world.CreateObject("VehicleRoot");
    root->transform().SetPosition({3.0f, 0.0f, 4.0f});
    GameObject* object = world.CreateObject("Main Camera");
    object->SetTag("MainCamera");
    object->transform().SetPosition(root->transform().Position() + glm::vec3(0.0f, 2.0f, -10.0f));
    camera = object->AddComponent<Camera>();
    orbit = object->AddComponent<CameraRotation>();
    orbit->vehicleRoot = root;
  }

  /// The camera's bearing around the car, in degrees.
  float Bearing() const {
    const glm::vec3 d = orbit->transform().Position() - root->transform().Position();
    return glm::degrees(std::atan2(d.x, d.z));
  }
  /// Runs one frame and returns how far the camera orbited in it (signed, degrees).
  float Step() {
    const float before = Bearing();
    engine.Frame(kFrame);
    float step = Bearing() - before;
    while (step > 180.0f)
      step -= 360.0f;
    while (step <= -180.0f)
      step += 360.0f;
    return step;
  }
  void IdleFrames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(kFrame);
    }
  }
  /// One frame in which finger 0 moved `dx` pixels to the right.
  float DragStep(float dx) {
    fingerX += dx;
    engine.input().MoveTouch(0, {fingerX, 300.0f});
    return Step();
  }
  void PutFingerDown() {
    engine.input().BeginTouch(0, {fingerX, 300.0f});
    engine.Frame(kFrame);
  }

  Engine engine;
  GameObject* root = nullptr;
  Camera* camera = nullptr;
  CameraRotation* orbit = nullptr;
  float fingerX = 400.0f;
};

TEST_F(CameraRotationTest, IdleDriftStartsFromRestAndTendsToATenthOfADegreePerFrame) {
  // The orbit's direction of drift: the sign the idle drift has is "positive" for the tests below.
  const float first = Step();
  EXPECT_NEAR(std::abs(first), 0.1f * kT, 1e-4f);
  IdleFrames(300);
  EXPECT_NEAR(std::abs(Step()), 0.1f, 1e-3f);
  // The orbit keeps its distance and height around the car.
  const glm::vec3 d = orbit->transform().Position() - root->transform().Position();
  EXPECT_NEAR(glm::length(glm::vec2(d.x, d.z)), 10.0f, 1e-3f);
  EXPECT_NEAR(d.y, 2.0f, 1e-4f);
}

TEST_F(CameraRotationTest, IdleZoomEasesTowardsSixtyWithoutClampingFirst) {
  camera->fieldOfView = 45.0f;
  engine.Frame(kFrame);
  EXPECT_NEAR(camera->fieldOfView, 45.0f + 15.0f * kT2, 1e-4f);
  IdleFrames(2000);
  EXPECT_NEAR(camera->fieldOfView, 60.0f, 1e-2f);
}

TEST_F(CameraRotationTest, DragOrbitsFasterAndZoomsIn) {
  const float idle = Step();
  PutFingerDown();
  float step = 0.0f;
  for (int i = 0; i < 800; ++i) {
    step = DragStep(1.0f);
  }
  EXPECT_NEAR(std::abs(step), 5.0f, 1e-2f);
  EXPECT_GT(step * idle, 0.0f);  // a rightward drag turns the way the drift does
  EXPECT_NEAR(camera->fieldOfView, 50.0f, 1e-2f);
}

TEST_F(CameraRotationTest, FastSwipeCountsAsTwoPixels) {
  PutFingerDown();  // from rest: the frame the finger lands in leaves the step at 0
  const float fast = DragStep(40.0f);
  EXPECT_NEAR(std::abs(fast), 10.0f * kT, 1e-3f);
  // Exactly two pixels aims at the same target as the fast swipe; one pixel at half of it.
  const float two = DragStep(2.0f);
  EXPECT_NEAR(two, fast + (10.0f * (fast / std::abs(fast)) - fast) * kT, 1e-3f);
  const float one = DragStep(1.0f);
  EXPECT_NEAR(one, two + (5.0f * (fast / std::abs(fast)) - two) * kT, 1e-3f);
}

TEST_F(CameraRotationTest, DragClampsTheZoomIntoRangeBeforeEasing) {
  for (float start : {70.0f, 40.0f}) {
    SCOPED_TRACE(start);
    camera->fieldOfView = start;
    engine.input().EndTouch(0);
    IdleFrames(1);
    camera->fieldOfView = start;
    PutFingerDown();
    EXPECT_FLOAT_EQ(camera->fieldOfView, start);  // a finger just put down changes nothing
    DragStep(1.0f);
    const float clamped = start > 60.0f ? 60.0f : 50.0f;
    EXPECT_NEAR(camera->fieldOfView, clamped + (50.0f - clamped) * kT2, 1e-4f);
  }
}

TEST_F(CameraRotationTest, FingerHeldStillKeepsTheStepAndTheZoom) {
  PutFingerDown();
  for (int i = 0; i < 20; ++i) {
    DragStep(2.0f);
  }
  const float reached = DragStep(2.0f);
  const float fov = camera->fieldOfView;
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(Step(), reached, 1e-3f) << i;  // stationary finger
  }
  EXPECT_FLOAT_EQ(camera->fieldOfView, fov);
}

TEST_F(CameraRotationTest, LeftSwipeReversesAndLiftingEasesBackToTheDrift) {
  const float idle = Step();
  PutFingerDown();
  float step = 0.0f;
  for (int i = 0; i < 200; ++i) {
    step = DragStep(-3.0f);
  }
  EXPECT_NEAR(std::abs(step), 10.0f, 1e-2f);
  EXPECT_LT(step * idle, 0.0f);
  engine.input().EndTouch(0);
  IdleFrames(400);
  step = Step();
  EXPECT_GT(step * idle, 0.0f);
  EXPECT_NEAR(std::abs(step), 0.1f, 1e-3f);
}

TEST_F(CameraRotationTest, TwoFingersCountAsNoTouch) {
  camera->fieldOfView = 55.0f;
  engine.input().BeginTouch(0, {100.0f, 100.0f});
  engine.input().BeginTouch(1, {200.0f, 100.0f});
  engine.Frame(kFrame);
  EXPECT_NEAR(camera->fieldOfView, 55.0f + 5.0f * kT2, 1e-4f);
  engine.input().MoveTouch(0, {102.0f, 100.0f});
  engine.input().MoveTouch(1, {202.0f, 100.0f});
  const float step = Step();
  EXPECT_NEAR(std::abs(step), 0.1f * (1.0f - (1.0f - kT) * (1.0f - kT)), 1e-4f);  // still the drift
}

}  // namespace
}  // namespace rv::garage::test
