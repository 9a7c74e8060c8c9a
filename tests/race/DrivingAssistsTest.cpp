// The driving assists: auto-accelerate under the player's pedals, and the steering assist near the
// road's edges.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/CarController.h"
#include "platform/physics/CarHandling.h"
#include "platform/physics/CarInput.h"
#include "platform/physics/Rigidbody.h"
#include "progress/ControlBindings.h"
#include "race/DrivingAssists.h"
#include "race/PlayerControls.h"

namespace rv::race {
namespace {

// A long loop whose near side runs along +Z through the origin: 12 m of road, its middle at x = 0.
std::shared_ptr<const RacingLine> Road() {
  std::vector<glm::vec3> points;
  for (float z = -600.0f; z < 600.0f; z += 4.0f) {
    points.emplace_back(0.0f, 0.0f, z);
  }
  for (float z = 600.0f; z > -600.0f; z -= 4.0f) {
    points.emplace_back(400.0f, 0.0f, z);
  }
  return std::make_shared<const RacingLine>(std::move(points));
}

class DrivingAssistsTest : public ::testing::Test {
 protected:
  DrivingAssistsTest() { Log::SetStderr(false); }
  ~DrivingAssistsTest() override {
    engine_.world().Clear();
    Log::SetStderr(true);
  }
  void Clear() {
    engine_.world().Clear();
    engine_.input().ReleaseAll();
    engine_.Frame(0.0);
  }

  /// A car floating at `x` across the road, moving along it at 20 m/s and across it at `drift`,
  /// with the player's input and the assists on it, after one frame of them.
  CarController* Car(float x, float drift, bool autoAccelerate, bool steeringAssist, Key held = Key::None) {
    GameObject* o = engine_.world().CreateObject("Car");
    o->transform().SetPosition({x, 0.0f, 0.0f});
    CarController* car = AddCar(*o, CarHandling::Defaults());
    o->GetComponent<Rigidbody>()->useGravity = false;
    // The player's keys as the race reads them: through the bindings in force.
    o->AddComponent<CarInput>()->pressed = [] { return PlayerControls::Car(progress::ControlBindings::Current()); };
    auto* assists = o->AddComponent<DrivingAssists>();
    assists->autoAccelerate = autoAccelerate;
    assists->steeringAssist = steeringAssist;
    assists->road = Road();
    assists->roadWidths = std::make_shared<const std::vector<float>>(1, 12.0f);
    assists->widthSpacing = 2.0f;
    engine_.Frame(0.0);
    if (held != Key::None) {
      engine_.input().PressKey(held);
    }
    o->GetComponent<Rigidbody>()->SetVelocity({drift, 0.0f, 20.0f});
    engine_.Frame(0.0);
    assists_ = assists;
    return car;
  }

  Engine engine_;
  DrivingAssists* assists_ = nullptr;
};

TEST_F(DrivingAssistsTest, AutoAccelerateGivesFullThrottleUnlessThePlayerBrakesOrReverses) {
  const struct {
    const char* label;
    Key held;
    float throttle;
    float brake;
  } cases[] = {
      {"no pedal", Key::None, 1.0f, 0.0f},
      {"brake", Key::Space, 1.0f, 1.0f},
      {"reverse", Key::Down, -1.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CarController* car = Car(0.0f, 0.0f, true, false, c.held);
    // Braking: the brake wins over any throttle in the car, so it is left as the player's.
    if (c.held != Key::Space) {
      EXPECT_EQ(car->throttle, c.throttle);
    } else {
      EXPECT_EQ(car->throttle, 0.0f) << "braking is the player's, with no throttle added";
    }
    EXPECT_EQ(car->brake, c.brake);
    Clear();
  }
  CarController* off = Car(0.0f, 0.0f, false, false);
  EXPECT_EQ(off->throttle, 0.0f) << "off, nothing is added";
}

TEST_F(DrivingAssistsTest, TheSteeringAssistActsOnlyOnACarDriftingTowardsAnEdgeItWillSoonReach) {
  const struct {
    const char* label;
    float x;
    float drift;
    bool steers;
  } cases[] = {
      {"drifting right, near the right edge", 3.0f, 5.0f, true},
      {"drifting left, near the left edge", -3.0f, -5.0f, true},
      {"running along the road by the edge", 5.0f, 0.0f, false},
      {"heading back from the edge", 5.0f, -2.0f, false},
      {"drifting slowly in the middle", 0.0f, 2.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CarController* car = Car(c.x, c.drift, false, true);
    if (c.steers) {
      // Away from the edge it drifts to (right is positive), off the power, a touch of brake.
      EXPECT_EQ(car->steer > 0.0f, c.drift < 0.0f);
      EXPECT_NEAR(std::abs(car->steer), assists_->maxCorrection, 1e-4f) << "at the edge: the most it gives";
      EXPECT_GT(car->brake, 0.0f);
    } else {
      EXPECT_EQ(car->steer, 0.0f);
      EXPECT_EQ(assists_->Correction(), 0.0f);
    }
    Clear();
  }
}

}  // namespace
}  // namespace rv::race
