#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CarController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "race/DownForce.h"
#include "race/HighSpeedForces.h"
#include "race/SpeedBasedSteering.h"

namespace rv::race {
namespace {

constexpr float kMass = 1000.0f;

// A body floating without gravity, drag or ground, so the only velocity change in a step is the aids'
// force: dv = F * dt / m.
class HandlingAidsTest : public ::testing::Test {
 protected:
  HandlingAidsTest() { Log::SetStderr(false); }
  ~HandlingAidsTest() override {
    engine_.world().Clear();
    Log::SetStderr(true);
  }

  GameObject* Body(const glm::vec3& velocity) {
    GameObject* o = engine_.world().CreateObject("Car");
    o->AddComponent<BoxCollider>();
    Rigidbody* body = o->AddComponent<Rigidbody>();
    body->mass = kMass;
    body->useGravity = false;
    body->drag = 0.0f;
    body->angularDrag = 0.0f;
    engine_.Frame(0.0);  // starts the components and puts the body in the world
    body->SetVelocity(velocity);
    return o;
  }
  // The force that acted over one physics step, from the change of velocity it made.
  glm::vec3 ForceOverOneStep(GameObject* o) {
    Rigidbody* body = o->GetComponent<Rigidbody>();
    const glm::vec3 before = body->Velocity();
    const float dt = engine_.time().fixedDeltaTime;
    engine_.Frame(dt);
    return (body->Velocity() - before) * kMass / dt;
  }

  Engine engine_;
};

TEST_F(HandlingAidsTest, ForcesActOnlyAboveTheirThresholdsAndAddUp) {
  struct Case {
    bool down;
    bool high;
    float speed;
    float wantDown;  // newtons along -up
    float wantDrag;  // newtons against the motion
  };
  const Case cases[] = {
      {true, false, 30.0f, 0.0f, 0.0f},  // both thresholds are strict
      {false, true, 30.0f, 0.0f, 0.0f},      {true, false, 40.0f, 4000.0f, 0.0f},  // 40 * 100
      {false, true, 40.0f, 8000.0f, 800.0f},                                       // 40 * 200, and 0.5 * 40^2
      {true, true, 40.0f, 12000.0f, 800.0f},  // one car with both: the down-forces add up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "down " << c.down << " high " << c.high << " at " << c.speed);
    GameObject* o = Body({c.speed, 0.0f, 0.0f});
    if (c.down) {
      o->AddComponent<DownForce>();
    }
    if (c.high) {
      o->AddComponent<HighSpeedForces>();
    }
    engine_.Frame(0.0);
    o->GetComponent<Rigidbody>()->SetVelocity({c.speed, 0.0f, 0.0f});
    glm::vec3 f = ForceOverOneStep(o);
    // A tenth of a percent allows for the step's float arithmetic.
    EXPECT_NEAR(-f.y, c.wantDown, c.wantDown * 1e-3f + 1.0f);
    EXPECT_NEAR(-f.x, c.wantDrag, c.wantDrag * 1e-3f + 1.0f);
    engine_.world().Destroy(o);
    engine_.Frame(0.0);
  }
}

TEST_F(HandlingAidsTest, DownForceFollowsTheCarsOwnUpAxis) {
  GameObject* o = Body({0.0f, 0.0f, 50.0f});
  // On its side, the car's up is world +X: the road it is pressed onto is to its -X.
  o->transform().SetRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1)));
  o->AddComponent<DownForce>();
  engine_.Frame(0.0);
  o->GetComponent<Rigidbody>()->SetVelocity({0.0f, 0.0f, 50.0f});
  glm::vec3 f = ForceOverOneStep(o);
  EXPECT_NEAR(f.x, -5000.0f, 10.0f);
  EXPECT_NEAR(f.y, 0.0f, 10.0f);
}

TEST_F(HandlingAidsTest, SteeringLockNarrowsWithSpeedAndReachesTheWheels) {
  SpeedBasedSteering aid;
  struct Row {
    float speed;
    float lock;
  };
  for (const Row& r : {Row{0.0f, 40.0f}, Row{55.0f, 25.0f}, Row{110.0f, 10.0f}, Row{220.0f, 10.0f}}) {
    EXPECT_FLOAT_EQ(aid.SteerAngleFor(r.speed), r.lock) << r.speed;
  }
  // A parabola narrows early: three quarters of the way down at half the speed, flat at its end.
  SpeedBasedSteering early;
  early.falloff = 2.0f;
  for (const Row& r : {Row{0.0f, 40.0f}, Row{55.0f, 17.5f}, Row{110.0f, 10.0f}, Row{220.0f, 10.0f}}) {
    EXPECT_FLOAT_EQ(early.SteerAngleFor(r.speed), r.lock) << r.speed;
  }

  GameObject* o = engine_.world().CreateObject("Car");
  CarController* car = AddCar(*o, CarHandling::Defaults());
  auto* steering = o->AddComponent<SpeedBasedSteering>();
  steering->carController = car;
  o->GetComponent<Rigidbody>()->useGravity = false;
  engine_.Frame(0.0);
  o->GetComponent<Rigidbody>()->SetVelocity({0.0f, 0.0f, 55.0f});
  car->steer = 1.0f;
  for (int i = 0; i < 30; ++i) {
    engine_.Frame(engine_.time().fixedDeltaTime);
    // Nose first, however the floating car has turned.
    o->GetComponent<Rigidbody>()->SetVelocity(o->transform().Forward() * 55.0f);
  }
  EXPECT_NEAR(car->steerAngle, 25.0f, 0.5f);
  EXPECT_NEAR(car->WheelSteerAngle(0), 25.0f, 0.5f) << "the front wheels turn to the lock and no further";
  // Knocked sideways or rolling backward at the same speed, the car has its whole lock to catch it.
  for (const glm::vec3 velocity : {o->transform().Right() * 55.0f, o->transform().Forward() * -55.0f}) {
    o->GetComponent<Rigidbody>()->SetVelocity(velocity);
    engine_.Frame(engine_.time().fixedDeltaTime);
    EXPECT_GT(car->steerAngle, 37.0f) << velocity.x;
  }
}

TEST_F(HandlingAidsTest, AMissingBodyIsLoggedEveryStepAndNothingElseBreaks) {
  LogCapture log;
  GameObject* o = engine_.world().CreateObject("Bare");
  o->AddComponent<DownForce>();
  o->AddComponent<SpeedBasedSteering>();
  engine_.Frame(engine_.time().fixedDeltaTime);
  EXPECT_GE(log.Count(LogLevel::Error), 2);
}

}  // namespace
}  // namespace rv::race
