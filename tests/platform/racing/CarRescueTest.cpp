// Righting a tipped car and putting a car back on the road: by request and when it gains no ground.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Stadium.h"
#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CarController.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/racing/CarRescue.h"
#include "platform/racing/RaceGate.h"
#include "platform/racing/RaceTracker.h"

namespace rv::test {
namespace {

/// Counts what enters the trigger it sits on.
class Entries : public Component {
  RV_COMPONENT(Entries)

 public:
  int count = 0;

 protected:
  void OnTriggerEnter(Collider&) override { ++count; }
};

class CarRescueTest : public ::testing::Test {
 protected:
  CarRescueTest() {
    Log::SetStderr(false);
    world().CreateObject("Ground")->AddComponent<PlaneCollider>();
    world().CreateObject("RaceTracker")->AddComponent<RaceTracker>();
  }
  ~CarRescueTest() override {
    world().Clear();
    Log::SetStderr(true);
  }
  World& world() { return engine.world(); }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(std::lround(s * 60.0f)); ++i) {
      engine.Frame(1.0 / 60.0);
    }
  }
  CarController* Car(const std::string& name, glm::vec3 at, CarHandling handling = CarHandling::Defaults()) {
    GameObject* o = world().CreateObject(name);
    o->transform().SetPosition(at + glm::vec3(0.0f, 0.3f, 0.0f));
    CarController* car = AddCar(*o, handling);
    o->AddComponent<CarRescue>()->line = line;
    return car;
  }
  /// A race gate across the first straight at `z`, counting who enters it.
  Entries* Gate(const std::string& name, float z) {
    GameObject* o = world().CreateObject(name);
    o->transform().SetPosition({0.0f, 2.0f, z});
    auto* box = o->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {16.0f, 6.0f, 2.0f};
    o->AddComponent<RaceGate>()->number = 1;
    return o->AddComponent<Entries>();
  }
  static CarRescue& Rescue(CarController* car) { return *car->GetComponent<CarRescue>(); }
  static float Tilt(CarController* car) {
    // Clamped: a car lying exactly on its roof reads a hair past -1.
    return glm::degrees(
        std::acos(std::clamp(glm::dot(car->transform().Up(), glm::vec3(0.0f, 1.0f, 0.0f)), -1.0f, 1.0f)));
  }

  Engine engine;
  std::shared_ptr<const RacingLine> line = Stadium();
};

TEST_F(CarRescueTest, ACarLeftOnItsSideOrRoofIsRightedAfterTwoSecondsKeepingItsHeading) {
  struct Case {
    const char* name;
    glm::vec3 axis;
    float degrees;
  };
  const Case cases[] = {{"on its left side", {0, 0, 1}, 90.0f},
                        {"on its right side", {0, 0, 1}, -90.0f},
                        {"on its roof", {0, 0, 1}, 180.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarHandling h = CarHandling::Defaults();
    h.uprightStiffness = 0.0f;  // the car's own aid would turn it back; the rescue's job is tested here
    CarController* car = Car(c.name, {0.0f, 1.0f, 20.0f}, h);
    const glm::quat heading = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    // The roll applies first, about the car's own forward axis, and the heading after it. Forward
    // is therefore the same at every roll, and 30 degrees can be expected back even from the roof.
    car->transform().SetRotation(heading * glm::angleAxis(glm::radians(c.degrees), c.axis));
    Seconds(1.5f);
    EXPECT_GT(Tilt(car), 60.0f) << "still lying there";
    EXPECT_EQ(Rescue(car).Rightings(), 0);
    Seconds(1.5f);
    EXPECT_EQ(Rescue(car).Rightings(), 1);
    EXPECT_LT(Tilt(car), 10.0f);
    EXPECT_NEAR(Rescue(car).RolledSeconds(), 2.0f, 0.1f);
    EXPECT_EQ(Rescue(car).Rescues(), 0) << "righted where it lay, not taken back";
    const glm::vec3 forward = car->transform().Forward();
    // Yaw runs from +z towards +x, hence atan2(x, z): a forward of (0.5, 0, 0.866) reads 30.
    EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), 30.0f, 3.0f);
    // The next case uses the same spot, so this car has to be gone before that one is made.
    world().Destroy(&car->gameObject());
    Seconds(0.1f);
  }
}

TEST_F(CarRescueTest, TheRescueKeyPutsTheCarPastItsLastGateAtRestFacingTheRaceAndPassesNoGate) {
  Entries* passed = Gate("Passed", 40.0f);
  CarController* car = Car("PlayerCar", {0.0f, 0.0f, 10.0f});
  car->throttle = 1.0f;
  Seconds(4.0f);
  // The car must be well beyond both gate places, or the second gate below would be built on top
  // of it or ahead of it.
  ASSERT_GT(car->transform().Position().z, 60.0f);
  ASSERT_EQ(passed->count, 1);
  // A gate where the rescue will land the car: it is put inside it, not driven through it.
  Entries* landing = Gate("Landing", 47.0f);
  Seconds(0.1f);
  // Left down, the throttle would drive the car on from where it is put, and the checks below are
  // for a car at rest.
  car->throttle = 0.0f;
  // Turned round and moving: the rescue undoes both.
  car->GetComponent<Rigidbody>()->SetAngularVelocity({0.0f, 3.0f, 0.0f});
  car->rescueRequested = true;
  Seconds(0.05f);
  const glm::vec3 at = car->transform().Position();
  EXPECT_NEAR(at.x, 0.0f, 0.5f);
  EXPECT_NEAR(at.z, 46.0f, 1.0f);
  EXPECT_GT(car->transform().Forward().z, 0.99f);
  EXPECT_LT(car->Speed(), 0.5f);
  EXPECT_FALSE(car->rescueRequested);
  Seconds(1.0f);
  EXPECT_EQ(passed->count, 1);
  EXPECT_EQ(landing->count, 0);
  EXPECT_EQ(Rescue(car).Rescues(), 1);
  // From its start at z 10 to its landing near 46 is about 36 metres; had it kept the ground
  // beyond z 60, it would read over 50.
  EXPECT_LT(Rescue(car).CourseMetres(), 40.0f) << "the ground given back is taken off its progress";
}

TEST_F(CarRescueTest, BeforeAnyGateTheCarGoesBackToItsGridPlaceOrBesideACarStandingThere) {
  CarController* car = Car("PlayerCar", {0.0f, 0.0f, 10.0f});
  car->throttle = 1.0f;
  Seconds(3.0f);
  car->throttle = 0.0f;
  Rescue(car).Rescue();
  Seconds(0.05f);
  EXPECT_LT(glm::distance(glm::vec2(car->transform().Position().x, car->transform().Position().z),
                          glm::vec2(0.0f, 10.0f)),
            0.5f);
  // Another car now stands on the grid place: the rescued one is put clear of it.
  CarController* blocker = Car("Blocker", {0.0f, 0.0f, 10.0f});
  // Moved away before a frame runs, as both cars now stand on the same place and the physics would
  // push them apart.
  car->transform().SetPosition({0.0f, 0.4f, 80.0f});
  Seconds(0.5f);
  Rescue(car).Rescue();
  Seconds(0.05f);
  glm::vec3 gap = car->transform().Position() - blocker->transform().Position();
  // Height is left out, so that a car set on top of the other does not pass as clear of it.
  gap.y = 0.0f;
  EXPECT_GE(glm::length(gap), 4.9f);
}

TEST_F(CarRescueTest, ADrivenCarThatGainsNoGroundForFiveSecondsIsRescuedButAWaitingOneIsNot) {
  // A wall across the road: full throttle into it gets nowhere.
  GameObject* wall = world().CreateObject("Wall");
  wall->transform().SetPosition({0.0f, 1.0f, 30.0f});
  wall->AddComponent<BoxCollider>()->size = {200.0f, 2.0f, 1.0f};
  CarController* stuck = Car("Stuck", {0.0f, 0.0f, 20.0f});
  CarController* waiting = Car("Waiting", {-80.0f, 0.0f, 60.0f});
  stuck->throttle = 1.0f;
  Seconds(5.0f);
  EXPECT_EQ(Rescue(stuck).Rescues(), 0) << "it moved for the first second or so";
  // 7.5 s in all: the five seconds without gain have run out once, counted from when the wall
  // stopped the car, but a second five have not.
  Seconds(2.5f);
  EXPECT_EQ(Rescue(stuck).Rescues(), 1);
  // Brings the waiting car to 12.5 s without ground gained, more than twice the limit for a driven
  // one.
  Seconds(5.0f);
  EXPECT_EQ(Rescue(waiting).Rescues(), 0) << "no throttle: a player who waits is left alone";
}

}  // namespace
}  // namespace rv::test
