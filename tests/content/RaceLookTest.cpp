// How a race looks and feels, on the race scene itself: the cars' shadows, the chase camera's pull and
// shake, the sparks of a knock and the driving controls that give way to the keys.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "content/RaceScene.h"
#include "content/TrackLayout.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "progress/ProgressKeys.h"
#include "race/CarShadow.h"
#include "race/ImpactEffects.h"
#include "race/SmoothFollow.h"

namespace rv::content {
namespace {

// Length of each simulated frame, so a run of one second takes about sixty calls to Frame.
constexpr double kFrame = 1.0 / 60.0;

// Loads the race scene afresh for each test and keeps pointers to the chase camera and the
// player's car. The preference store goes in before the car is selected and the scene is built, so
// both work on this fixture's own store.
class RaceLookTest : public ::testing::Test {
 protected:
  RaceLookTest() : store_("") {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store_);
    progress::kSelectedPlayerCar.Set(1);
    engine_.scenes().Register("Gameplay1", [](World& w) { BuildRaceScene(w, TestTrack()); });
    // An ASSERT cannot be used in a constructor, so a failed load is recorded here and
    // construction still goes on to the lookups below.
    EXPECT_TRUE(engine_.LoadSceneNow("Gameplay1"));
    camera_ = engine_.world().FindByName("RaceCamera");
    car_ = engine_.world().FindByName("VehiclePlayers[0]");
  }
  // The world is emptied while the store is still installed, and the store is taken out before the
  // member it points to is destroyed.
  ~RaceLookTest() override {
    engine_.world().Clear();
    PlayerPrefs::SetStore(nullptr);
    Log::SetStderr(true);
  }

  // Steps whole frames until the time is used up, so it covers at least the seconds asked for and
  // overruns by about one frame at most. Zero seconds runs no frame.
  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) {
      engine_.Frame(kFrame);
    }
  }
  // Past the countdown, the cars released.
  void Start() { Run(5.0); }
  race::SmoothFollow& Follow() { return *camera_->GetComponent<race::SmoothFollow>(); }
  // Distance over the ground, leaving out how high the camera sits: an offset of (3, 2, 4) counts
  // as 5.
  float HorizontalDistance() const {
    glm::vec3 d = camera_->transform().Position() - car_->transform().Position();
    d.y = 0.0f;
    return glm::length(d);
  }
  // A knock of the player's car against opponent `n` (a pair of its own, so that it is never taken for
  // the same knock heard again).
  PhysicsContact Knock(float impulse, int n) {
    // The contact is made by hand instead of by driving into someone, so the impulse is exactly
    // the one asked for. An opponent named "enemyCar" plus `n` has to exist in the scene, since
    // the lookup is dereferenced at once.
    PhysicsContact contact;
    contact.body = car_->GetComponent<Rigidbody>();
    contact.otherBody = engine_.world().FindByName("enemyCar" + std::to_string(n))->GetComponent<Rigidbody>();
    // The offset runs along the world's axes, not the car's. It lies towards +X, and the normal
    // below points back along -X.
    contact.point = car_->transform().Position() + glm::vec3(1.0f, 0.5f, 1.5f);
    contact.normal = {-1.0f, 0.0f, 0.0f};
    contact.impulse = impulse;
    return contact;
  }

  PreferenceStore store_;
  LogCapture log_;
  Engine engine_;
  GameObject* camera_ = nullptr;
  GameObject* car_ = nullptr;
};

TEST_F(RaceLookTest, EveryRacingCarHasASoftShadowLyingOnTheRoadUnderIt) {
  Start();
  int shadows = 0;
  for (race::CarShadow* shadow : engine_.world().FindObjectsOfType<race::CarShadow>()) {
    if (!shadow->gameObject().ActiveInHierarchy()) {
      continue;  // the garage cars not racing
    }
    ++shadows;
    // The shadow hangs directly under its car, so the parent is the car to compare it with.
    const GameObject& car = shadow->transform().Parent()->gameObject();
    SCOPED_TRACE(car.Name());
    const glm::vec3 at = shadow->transform().Position();
    const glm::vec3 carAt = car.transform().Position();
    EXPECT_NEAR(at.x, carAt.x, 0.05f);
    EXPECT_NEAR(at.z, carAt.z, 0.05f);
    // On the road (the test track lies at height 0), just over it.
    EXPECT_GT(at.y, 0.0f);
    EXPECT_LT(at.y, 0.1f);
    const glm::vec3 scale = shadow->transform().LocalScale();
    EXPECT_GT(scale.x, 1.5f) << "about a car wide";
    EXPECT_GT(scale.z, 3.5f) << "about a car long";
    // A dot product of 0.99 allows about 8 degrees between the two directions.
    EXPECT_GT(glm::dot(shadow->transform().Forward(), car.transform().Forward()), 0.99f) << "along the car";
    const Material* m = shadow->GetComponent<MeshRenderer>()->material();
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->color.a, 0.4f) << "dark enough to see";
    EXPECT_LT(m->color.a, 1.0f) << "blended, so its edge is soft";
  }
  // Without this count the test would also pass if the loop found no active shadow at all.
  EXPECT_EQ(shadows, 6) << "the player's car and five opponents";
}

// The expected values fall in a straight line from 1 at restHeight to 0 at restHeight +
// fadeHeight. At 4.5 m the car is 4 m above rest, half of the 8 m fade, so 0.5 is left; at 8.5 m
// nothing is. Heights outside that span must hold at 1 or 0.
TEST(CarShadowTest, FadesAsTheCarRisesAndIsWholeOnTheGround) {
  race::CarShadow shadow;
  shadow.restHeight = 0.5f;
  shadow.fadeHeight = 8.0f;
  const std::pair<float, float> cases[] = {{0.3f, 1.0f}, {0.5f, 1.0f}, {4.5f, 0.5f}, {8.5f, 0.0f}, {40.0f, 0.0f}};
  for (const auto& [height, presence] : cases) {
    EXPECT_NEAR(shadow.Presence(height), presence, 1e-4f) << height << " m above the ground";
  }
}

TEST_F(RaceLookTest, TheChaseCameraDropsBackAndWidensItsViewWithSpeed) {
  Start();
  race::SmoothFollow& follow = Follow();
  const auto* lens = camera_->GetComponent<Camera>();
  // The speed is divided by fullSpeed further down, so a zero has to stop the test here.
  ASSERT_GT(follow.fullSpeed, 0.0f);
  EXPECT_NEAR(lens->fieldOfView, follow.FieldOfViewAt(0.0f), 0.5f) << "standing on the grid";
  EXPECT_NEAR(HorizontalDistance(), follow.distance, 0.5f);
  // Taken before the autopilot starts, as the base that the widening is measured from.
  const float restView = lens->fieldOfView;

  ASSERT_TRUE(SetAutopilot(engine_.world(), true));
  float fastest = 0.0f;
  float viewAtFastest = 0.0f;
  float distanceAtFastest = 0.0f;
  // Samples once a second and keeps the view and distance from the same moment as the highest
  // speed. The car may be braking for a bend when the run ends, so the last values would not do.
  for (int second = 0; second < 14; ++second) {
    Run(1.0);
    const float speed = car_->GetComponent<Rigidbody>()->Speed();
    if (speed > fastest) {
      fastest = speed;
      viewAtFastest = lens->fieldOfView;
      distanceAtFastest = HorizontalDistance();
    }
  }
  ASSERT_GT(fastest, 0.6f * follow.fullSpeed) << "the autopilot got up to race speed";
  // Capped at 1, since going beyond full speed must not demand more pull. At 0.8 of full speed the
  // view has to widen by more than 0.48 of its extra, and the distance by more than 0.32 of its
  // own.
  const float share = std::min(1.0f, fastest / follow.fullSpeed);
  // The pull trails the speed a little, and a bend turns the camera off the car's tail.
  EXPECT_GT(viewAtFastest - restView, 0.6f * share * follow.extraFieldOfView);
  EXPECT_GT(distanceAtFastest - follow.distance, 0.4f * share * follow.extraDistance);
  EXPECT_LE(viewAtFastest, follow.FieldOfViewAt(1.0f) + 1e-3f) << "never wider than at full speed";
}

TEST_F(RaceLookTest, HarderKnocksMakeLargerSparksAndShakeTheCameraBriefly) {
  Start();
  auto* impacts = engine_.world().FindObjectOfType<race::ImpactEffects>();
  ASSERT_NE(impacts, nullptr);
  std::vector<float> sizes;
  for (const float impulse : {2000.0f, 8000.0f, 20000.0f}) {
    // The number of sizes gathered so far picks the opponent, so the three knocks go to enemyCar1,
    // enemyCar2 and enemyCar3 in turn. The check on the last car hit relies on this order.
    impacts->Handle({Knock(impulse, static_cast<int>(sizes.size()) + 1)});
    engine_.Frame(kFrame);
    float largest = 0.0f;
    for (const Ref<GameObject>& spark : impacts->sparks) {
      // Sparks that are not active are passed over, so a scale left on one of them cannot count.
      // Sparks of the knock before may still be showing, which is why only the largest is kept.
      if (spark->ActiveSelf()) {
        largest = std::max(largest, spark->transform().LocalScale().x);
      }
    }
    sizes.push_back(largest);
  }
  EXPECT_LT(sizes[0], sizes[1]);
  EXPECT_LT(sizes[1], sizes[2]);
  // Read at phone size: the lightest knock's burst is a metre or more, the hardest several.
  EXPECT_GE(impacts->BurstSize(0.0f), 1.0f);
  EXPECT_GE(impacts->BurstSize(1.0f), 3.5f);
  // Measured one frame after the knock, so only half the nominal size is asked for.
  EXPECT_GT(sizes[0], 0.5f * impacts->BurstSize(0.0f));

  const race::ImpactEffects::Knock* knock = impacts->LastKnockOf(*car_);
  ASSERT_NE(knock, nullptr) << "the sound and the camera can find where the car was hit";
  EXPECT_EQ(knock->other.Get(), engine_.world().FindByName("enemyCar3")) << "the last one hit";
  EXPECT_GT(Follow().Shake(), 0.0f) << "the knock shakes the camera";
  // The extra 0.05 s is about three frames of margin, needed because the next check wants exactly
  // zero.
  Run(Follow().shakeSeconds + 0.05);
  EXPECT_EQ(Follow().Shake(), 0.0f) << "and only for a moment";
}

TEST_F(RaceLookTest, ADrivingKeyFadesTheControlsOutAndATouchBringsThemBack) {
  Start();
  GameObject* controls = engine_.world().FindByName("controlsCanvas");
  ASSERT_NE(controls, nullptr) << "shown once the count is over";
  auto* group = controls->GetComponent<CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Alpha(), 1.0f);

  engine_.input().PressKey(Key::Up);
  // The key stays down for the whole second, as it is released only after the check.
  Run(1.0);
  EXPECT_EQ(group->Alpha(), 0.0f) << "faded while the keys drive";
  engine_.input().ReleaseKey(Key::Up);
  Run(1.0);
  EXPECT_EQ(group->Alpha(), 0.0f) << "and stays faded between key presses";

  engine_.input().BeginTouch(0, {900.0f, 400.0f});
  // Much shorter than the second allowed for fading out: the controls have to be fully back within
  // about a dozen frames.
  Run(0.2);
  EXPECT_EQ(group->Alpha(), 1.0f) << "back at the first touch";
  // The finger is lifted before the trigger is pulled, so that the next fade is tested with the
  // gamepad as the only input held.
  engine_.input().EndTouch(0);

  engine_.input().SetGamepadAxis(GamepadAxis::TriggerRight, 1.0f);
  Run(1.0);
  EXPECT_EQ(group->Alpha(), 0.0f) << "a gamepad drives like the keys";
}

}  // namespace
}  // namespace rv::content
