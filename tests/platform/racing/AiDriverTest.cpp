/*
 * Drives computer-controlled cars around a stadium-shaped line in a simulated world and checks how
 * they lap, turn round, pass, follow and get unstuck. Each test places a car with Car(), advances
 * the engine in fixed steps of 1/60 s, and judges the run from the driver's progress and resets,
 * or from positions and speeds sampled every frame. Tests that need such samples run their own
 * frame loop; the others call Seconds(). OffLine() measures whatever car_ points to, so car_ has
 * to be set before the frames run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <vector>

#include "Stadium.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CarController.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/racing/AiDriver.h"
#include "platform/racing/RacingLine.h"

namespace rv::test {
namespace {

class AiDriverTest : public ::testing::Test {
 protected:
  AiDriverTest() {
    Log::SetStderr(false);
    engine_.world().CreateObject("Ground")->AddComponent<PlaneCollider>();
  }
  // The world is emptied while logging is still off. The stderr switch is static, so it is turned
  // back on for whatever runs next.
  ~AiDriverTest() override {
    engine_.world().Clear();
    Log::SetStderr(true);
  }
  // Starts the car 0.3 above the given point. `facing` is a direction, added to the car's position
  // because LookAt takes a point to look at.
  GameObject* Car(const glm::vec3& at, const glm::vec3& facing) {
    GameObject* car = engine_.world().CreateObject("Car");
    car->transform().SetPosition(at + glm::vec3(0.0f, 0.3f, 0.0f));
    car->transform().LookAt(car->transform().Position() + facing);
    AddCar(*car, CarHandling::Defaults());
    car->AddComponent<AiDriver>()->line = line_;
    return car;
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60.0f); ++i) {
      engine_.Frame(1.0 / 60.0);
      worstOffLine_ = std::max(worstOffLine_, OffLine());
    }
  }
  // Projects the car onto the line and measures in x and z only, so ride height does not count as
  // being off the line.
  float OffLine() const {
    if (car_ == nullptr) {
      return 0.0f;
    }
    glm::vec3 p = car_->transform().Position();
    return glm::distance(glm::vec2(p.x, p.z), glm::vec2(line_->PointAt(line_->NearestDistance(p)).x,
                                                        line_->PointAt(line_->NearestDistance(p)).z));
  }

  Engine engine_;
  std::shared_ptr<const RacingLine> line_ = Stadium();
  // The car OffLine() measures; other cars in a test are left out of it.
  GameObject* car_ = nullptr;
  float worstOffLine_ = 0.0f;
};

TEST_F(AiDriverTest, LapsTheLineBrakingForTheBendsWithoutLeavingIt) {
  car_ = Car({0, 0, 10}, {0, 0, 1});
  auto* driver = car_->GetComponent<AiDriver>();
  float travelled = 0.0f;
  float last = 0.0f;
  float fastest = 0.0f;
  for (int i = 0; i < 60 * 40; ++i) {
    engine_.Frame(1.0 / 60.0);
    float now = driver->Progress();
    float step = now - last;
    // Progress drops by nearly a whole lap at the start line. On a lap of about 551 m, going from
    // 550 to 1 gives -549, which becomes 2; a small roll backwards stays negative.
    if (step < -line_->Length() / 2) {
      step += line_->Length();  // across the start of the lap
    }
    travelled += step;
    last = now;
    fastest = std::max(fastest, car_->GetComponent<CarController>()->Speed());
    worstOffLine_ = std::max(worstOffLine_, OffLine());
  }
  // One and a half laps are about 827 m, so this asks for an average near 21 m/s, bends included.
  EXPECT_GT(travelled, 1.5f * line_->Length()) << "a lap and a half in 40 s";
  EXPECT_LT(worstOffLine_, 6.0f) << "stays near the line through the bends";
  EXPECT_GT(fastest, 35.0f) << "uses the straights";
  EXPECT_EQ(driver->Resets(), 0);
}

TEST_F(AiDriverTest, ACarFacingTheWrongWayTurnsRoundAndDrivesOn) {
  car_ = Car({0, 0, 60}, {0, 0, -1});
  auto* driver = car_->GetComponent<AiDriver>();
  const float start = line_->NearestDistance(car_->transform().Position());
  Seconds(20.0f);
  // Adding a lap before fmod keeps the result positive once the start line is crossed: from 60 to
  // 10 gives about 501, not -50.
  const float gained = std::fmod(driver->Progress() - start + line_->Length(), line_->Length());
  EXPECT_GT(gained, 100.0f) << "it got going the right way";
  const glm::vec3 forward = car_->transform().Forward();
  const glm::vec3 along = line_->TangentAt(driver->Progress());
  // A dot product above 0.5 means the nose is within 60 degrees of the line's direction.
  EXPECT_GT(glm::dot(forward, along), 0.5f);
}

TEST_F(AiDriverTest, GoesRoundASlowerCarInItsWayInsteadOfIntoIt) {
  // A car stopped on the line, held where it stands: driving into it would stop the driver dead.
  GameObject* parked = engine_.world().CreateObject("Parked");
  parked->transform().SetPosition({0.0f, 0.3f, 90.0f});
  AddCar(*parked, CarHandling::Defaults())->held = true;
  car_ = Car({0, 0, 10}, {0, 0, 1});
  auto* driver = car_->GetComponent<AiDriver>();
  float slowest = 1e9f;
  for (int i = 0; i < 60 * 8; ++i) {
    engine_.Frame(1.0 / 60.0);
    // Samples speed from 30 m before the parked car to 5 m past it, leaving out the standing
    // start.
    if (car_->transform().Position().z > 60.0f && car_->transform().Position().z < 95.0f) {
      slowest = std::min(slowest, car_->GetComponent<CarController>()->Speed());
    }
  }
  EXPECT_GT(driver->Progress(), 130.0f) << "past the parked car by now";
  EXPECT_GT(slowest, 15.0f) << "it kept its speed going by";
  EXPECT_EQ(driver->Resets(), 0);
}

TEST_F(AiDriverTest, HoldsBackBehindASlowerCarItCannotGetRoundInsteadOfShovingIt) {
  // As in a pile-up in a hairpin: a slow car just ahead on the line, both setting off, and a driver
  // behind that may not leave the line to pass. It closes up and then keeps to the slow car's speed,
  // never touching it, and the slow car goes on at its own.
  GameObject* slow = Car({0, 0, 18}, {0, 0, 1});
  slow->GetComponent<AiDriver>()->skill.topSpeedShare = 0.15f;
  // Without wander both cars stay in single file, so the distance between centres can be compared
  // with a car's length.
  slow->GetComponent<AiDriver>()->skill.lineWander = 0.0f;
  car_ = Car({0, 0, 10}, {0, 0, 1});
  car_->GetComponent<AiDriver>()->skill.overtakeRoom = 0.0f;
  car_->GetComponent<AiDriver>()->skill.lineWander = 0.0f;
  const float slowTop = CarHandling::Defaults().topSpeed * 0.15f;
  float closest = 1e9f;
  float slowFastest = 0.0f;
  for (int i = 0; i < 60 * 8; ++i) {
    engine_.Frame(1.0 / 60.0);
    closest = std::min(closest, glm::distance(car_->transform().Position(), slow->transform().Position()));
    slowFastest = std::max(slowFastest, slow->GetComponent<CarController>()->Speed());
  }
  // The centres start 8 m apart, so any smaller gap shows that the driver closed up.
  EXPECT_LT(closest, 8.0f) << "it caught the slow car up";
  EXPECT_GT(closest, 4.4f) << "and never ran into it (the cars are 4.2 m long)";
  EXPECT_LT(slowFastest, slowTop + 1.0f) << "the slow car was never pushed along";
}

TEST_F(AiDriverTest, ACarThatCannotGetFreeIsPutBackOnTheLine) {
  // A wall across the line just ahead: reversing and driving on meets it again and again.
  GameObject* wall = engine_.world().CreateObject("Wall");
  wall->transform().SetPosition({0.0f, 1.0f, 30.0f});
  // Reaches past x = -80 too, so the far straight is blocked as well.
  wall->AddComponent<BoxCollider>()->size = {200.0f, 2.0f, 1.0f};
  car_ = Car({0, 0, 20}, {0, 0, 1});
  auto* driver = car_->GetComponent<AiDriver>();
  Seconds(15.0f);
  EXPECT_GE(driver->Resets(), 1);
}

}  // namespace
}  // namespace rv::test
