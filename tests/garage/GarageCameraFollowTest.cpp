// The garage camera: follows the car on display from a fixed offset, easing position and view.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "garage/GarageCameraFollow.h"
#include "garage/VehicleSelection.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Text.h"

namespace rv::garage::test {
namespace {

// A power of two, so easing factors come out exact: a damping of 8 gives 8/64 = 0.125 per frame.
constexpr double kFrame = 1.0 / 64.0;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what;
  EXPECT_NEAR(actual.y, expected.y, eps) << what;
  EXPECT_NEAR(actual.z, expected.z, eps) << what;
}

// A quaternion and its negative are the same rotation, hence the absolute value. The cap at 1
// keeps acos from returning NaN when rounding pushes the dot product slightly above it.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
  const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2.0f * std::acos(d));
}

/// The orientation that looks from `from` at `at` with `up` as up, as the camera means it.
glm::quat LookRotation(const glm::vec3& from, const glm::vec3& at, const glm::vec3& up) {
  // The two points must differ, as a zero direction cannot be normalized. The left-handed form
  // makes +Z the forward axis.
  return glm::quatLookAtLH(glm::normalize(at - from), up);
}

/// A garage of six cars, each turned and tilted its own way, and the garage camera.
class SmoothFollow2Test : public ::testing::Test {
 protected:
  SmoothFollow2Test() {
    Log::SetStderr(false);
    // The store is a member and already built when this body runs. PlayerPrefs gets only its
    // address, so the destructor has to take it back.
    PlayerPrefs::SetStore(&store);
    World& world = engine.world();
    garage = world.CreateObject("VehicleSelection")->AddComponent<VehicleSelection>();
    // The garage's own buttons and labels, so that it runs without complaint beside the camera.
    garage->NextCar = world.CreateObject("NextCar");
    garage->PreviousCar = world.CreateObject("PreviousCar");
    garage->Continue = world.CreateObject("Continue");
    // Five buttons and five labels go with six cars.
    for (int i = 0; i < 5; ++i) {
      garage->BuyCars.emplace_back(world.CreateObject("Buy" + std::to_string(i)));
      GameObject* label = world.CreateObject("AdsLabel" + std::to_string(i));
      label->AddComponent<Text>();
      garage->adsWatchObjects.emplace_back(label);
    }
    for (int i = 0; i < 6; ++i) {
      GameObject* car = world.CreateObject("Car" + std::to_string(i + 1));
      // Cars stand 20 units apart, are tilted by 10 degrees and turn 15 degrees more each. An
      // offset applied in world axes would therefore miss the expected place.
      car->transform().SetPosition({20.0f * static_cast<float>(i), 1.0f, -4.0f});
      car->transform().SetEulerAngles({0.0f, 15.0f * static_cast<float>(i), 10.0f});
      cars[static_cast<std::size_t>(i)] = car;
      garage->Vehicles_Garage.emplace_back(car);
    }
    camera = world.CreateObject("Main Camera");
    camera->transform().SetPosition({0.0f, 10.0f, 10.0f});
    follow = camera->AddComponent<GarageCameraFollow>();
  }
  // Both pointers are static and outlive the fixture. They are cleared here, before the members
  // go, so that the next test does not start with pointers to destroyed objects.
  ~SmoothFollow2Test() override {
    VehicleSelection::Instance = nullptr;
    PlayerPrefs::SetStore(nullptr);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(kFrame);
    }
  }
  // The offset is in the car's own axes, so it turns and tilts with the car. Behind means negative
  // z.
  glm::vec3 Wanted(const GameObject* car, bool behind) const {
    return car->transform().TransformPoint(
        {0.0f, follow->height, behind ? -follow->distance : follow->distance});
  }

  LogCapture log;
  // Declared before the engine and so destroyed after it, which keeps the store alive while the
  // engine's objects go.
  PreferenceStore store{""};
  Engine engine;
  VehicleSelection* garage = nullptr;
  std::array<GameObject*, 6> cars{};
  GameObject* camera = nullptr;
  GarageCameraFollow* follow = nullptr;
};

TEST_F(SmoothFollow2Test, TheGarageIsReachableFromItsStartUntilItIsDestroyed) {
  // Creating the component is not enough: Instance is set in the first frame, when the garage
  // starts.
  EXPECT_EQ(VehicleSelection::Instance, nullptr) << "not before it starts";
  EXPECT_EQ(garage->CurrentCar, 1);
  Frames(1);
  EXPECT_EQ(VehicleSelection::Instance, garage);
  engine.world().Destroy(&garage->gameObject());
  Frames(1);
  EXPECT_EQ(VehicleSelection::Instance, nullptr);
}

TEST_F(SmoothFollow2Test, SettlesDistanceBehindOrInFrontOfTheCarOnDisplayLookingAtIt) {
  for (bool behind : {true, false}) {
    SCOPED_TRACE(behind ? "followBehind" : "in front");
    follow->followBehind = behind;
    // CurrentCar counts from 1 while the array counts from 0, so position 2 is cars[1] and
    // position 5 is cars[4].
    garage->CurrentCar = behind ? 2 : 5;
    GameObject* car = cars[behind ? 1u : 4u];
    // Ten seconds of frames give the easing time to settle within the tolerances below.
    Frames(64 * 10);
    EXPECT_EQ(follow->target.Get(), car);
    const glm::vec3 at = camera->transform().Position();
    ExpectNear(at, Wanted(car, behind), "at the offset in the car's axes");
    const glm::vec3 local = car->transform().InverseTransformPoint(at);
    EXPECT_NEAR(local.z, behind ? -3.0f : 3.0f, 1e-3f);
    ExpectNear(camera->transform().Forward(), glm::normalize(car->transform().Position() - at),
               "looking at it");
    // The forward axis alone says nothing about roll. Comparing whole orientations also catches a
    // camera that keeps the world's up on a tilted car.
    EXPECT_LT(AngleBetween(camera->transform().Rotation(),
                           LookRotation(at, car->transform().Position(), car->transform().Up())),
              0.1f)
        << "with the car's up axis as up";
  }
}

TEST_F(SmoothFollow2Test, EasesItsPositionByFrameTimeTimesDamping) {
  follow->damping = 8.0f;  // an eighth of the way per 1/64 s frame
  const glm::vec3 start = camera->transform().Position();
  Frames(1);
  const glm::vec3 wanted = Wanted(cars[0], true);
  ExpectNear(camera->transform().Position(), start + (wanted - start) * 0.125f, "an eighth of the way");
  follow->damping = 1000.0f;  // clamped: all the way, never past it
  Frames(1);
  ExpectNear(camera->transform().Position(), wanted, "there");
}

TEST_F(SmoothFollow2Test, EasesItsViewOrSnapsItWhenSmoothRotationIsOff) {
  follow->damping = 0.0f;  // hold the position, so that only the view changes
  camera->transform().SetEulerAngles({0.0f, 0.0f, 0.0f});
  const glm::vec3 at = camera->transform().Position();
  // Computed once and used throughout, which holds because neither the camera's position nor the
  // car moves in this test.
  const glm::quat look = LookRotation(at, cars[0]->transform().Position(), cars[0]->transform().Up());
  const float before = AngleBetween(camera->transform().Rotation(), look);
  // The view has to start well off target, or a quarter of the way could not be told from
  // rounding.
  ASSERT_GT(before, 20.0f);

  follow->rotationDamping = 16.0f;  // a quarter of the way per frame
  Frames(1);
  // The factor is 16/64 = 0.25, so three quarters of the angle remain after one frame.
  EXPECT_NEAR(AngleBetween(camera->transform().Rotation(), look), before * 0.75f, 0.05f);
  Frames(64 * 3);
  EXPECT_LT(AngleBetween(camera->transform().Rotation(), look), 0.05f);

  // Turned away again so that there is something to snap. With smoothing still on, one frame would
  // cover only a quarter of the angle.
  camera->transform().SetEulerAngles({0.0f, 0.0f, 0.0f});
  follow->smoothRotation = false;
  Frames(1);
  EXPECT_LT(AngleBetween(camera->transform().Rotation(), look), 0.05f) << "snapped in one frame";
}

TEST_F(SmoothFollow2Test, FollowsTheArrowsAndHoldsStillWithoutACarOrAGarage) {
  // The factor is clamped to the whole way, so each change of car is completed in a single frame.
  follow->damping = 1000.0f;
  Frames(1);
  ExpectNear(camera->transform().Position(), Wanted(cars[0], true), "position 1");
  garage->CurrentCar = 6;
  Frames(1);
  ExpectNear(camera->transform().Position(), Wanted(cars[5], true), "position 6");

  // Valid positions run from 1 to 6; these are the nearest ones outside. The camera stays at car
  // 6, the last one it followed.
  for (int position : {0, 7}) {
    garage->CurrentCar = position;
    Frames(1);
    ExpectNear(camera->transform().Position(), Wanted(cars[5], true), "a position with no car");
  }
  // What is destroyed goes at the end of the frame; from the next frame on the camera holds still.
  garage->CurrentCar = 3;
  engine.world().Destroy(cars[2]);
  Frames(1);
  // Read after the frame that removes the car, because the camera may still move during that
  // frame.
  glm::vec3 held = camera->transform().Position();
  Frames(2);
  ExpectNear(camera->transform().Position(), held, "a car that is gone");

  garage->CurrentCar = 4;
  engine.world().Destroy(&garage->gameObject());
  Frames(1);
  // Again read only once the garage is gone. Car 4 still exists, so it is the missing garage that
  // stops the camera.
  held = camera->transform().Position();
  Frames(3);
  ExpectNear(camera->transform().Position(), held, "the garage is gone");
  // The target must be dropped as well, not just left unused.
  EXPECT_EQ(follow->target.Get(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace rv::garage::test
