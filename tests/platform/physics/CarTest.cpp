#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/core/Input.h"
#include "TestKeys.h"
#include "platform/physics/CarInput.h"
#include "platform/physics/StartHold.h"

namespace rv::test {
namespace {

class CarTest : public PhysicsTest {};

TEST_F(CarTest, ReachesAboutItsTopSpeedAndStopsWithTheBrakeInEveryControlMode) {
  using Control = std::function<void(CarInput&, InputState&, bool)>;
  auto key = [](Key k) {
    return [k](CarInput&, InputState& in, bool on) { on ? in.PressKey(k) : in.ReleaseKey(k); };
  };
  struct Row {
    const char* name;
    MobileControllerType mode;
    Control accelerate;
    Control stop;
    bool stopHolds;  // a plain brake keeps it stopped; "brake" controls that reverse do not
  };
  const Row rows[] = {
      {"arrow keys and Space", MobileControllerType::TouchScreen, key(Key::Up), key(Key::Space), true},
      {"W and S", MobileControllerType::Gyro, key(Key::W), key(Key::S), false},
      {"touch pedals", MobileControllerType::TouchScreen,
       [](CarInput& c, InputState&, bool on) { c.accelerateHeld = on; },
       [](CarInput& c, InputState&, bool on) { c.brakeHeld = on; }, false},
      {"tilt mode pedals", MobileControllerType::Gyro,
       [](CarInput& c, InputState&, bool on) { c.accelerateHeld = on; },
       [](CarInput& c, InputState&, bool on) { c.brakeHeld = on; }, false},
      {"steering wheel mode pedals", MobileControllerType::SteeringWheel,
       [](CarInput& c, InputState&, bool on) { c.accelerateHeld = on; },
       [](CarInput& c, InputState&, bool on) { c.brakeHeld = on; }, false},
      {"on-screen stick", MobileControllerType::Joystick,
       [](CarInput& c, InputState&, bool on) { c.joystick.y = on ? 1.0f : 0.0f; },
       [](CarInput& c, InputState&, bool on) { c.joystick.y = on ? -1.0f : 0.0f; }, false},
      {"gamepad", MobileControllerType::SteeringWheel,
       [](CarInput&, InputState& in, bool on) {
         in.SetGamepadAxis(GamepadAxis::TriggerRight, on ? 1.0f : 0.0f);
       },
       [](CarInput&, InputState& in, bool on) { in.SetGamepadButton(GamepadButton::East, on); }, true},
  };
  const CarHandling handling = CarHandling::Defaults();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CarControllerSettings::Instance().mobileController = row.mode;
    Engine local;
    local.world().CreateObject("Ground")->AddComponent<PlaneCollider>();
    GameObject* object = local.world().CreateObject("PlayerCar");
    object->transform().SetPosition({0, 0.5f, 0});
    CarController* car = AddCar(*object, handling);
    auto* input = object->AddComponent<CarInput>();
    input->pressed = test::TestKeys;
    if (row.mode == MobileControllerType::Gyro) {
      local.input().SetAcceleration({0.0f, -0.05f, -0.99f});  // a phone held level
    }
    auto seconds = [&](float s) {
      for (int i = 0; i < static_cast<int>(std::lround(s * 60.0f)); ++i) {
        local.Frame(local.time().fixedDeltaTime);
      }
    };

    row.accelerate(*input, local.input(), true);
    seconds(25.0f);
    const float top = car->ForwardSpeed();
    EXPECT_GT(top, 0.93f * handling.topSpeed);
    EXPECT_LT(top, 1.0f * handling.topSpeed);
    EXPECT_LT(std::abs(object->transform().Position().x), 1.0f);  // straight on
    row.accelerate(*input, local.input(), false);

    row.stop(*input, local.input(), true);
    const float from = object->transform().Position().z;
    float distance = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 60 * 15 && !std::isfinite(distance); ++i) {
      local.Frame(local.time().fixedDeltaTime);
      if (car->ForwardSpeed() < 0.5f) {
        distance = object->transform().Position().z - from;
      }
    }
    // Braking at no less than 80% of the brakes' deceleration, the whole way down.
    EXPECT_LT(distance, top * top / (2.0f * 0.8f * handling.brakeDeceleration));
    if (row.stopHolds) {
      seconds(2.0f);
      EXPECT_LT(car->Speed(), 0.05f);
    }
    row.stop(*input, local.input(), false);
  }
}

TEST_F(CarTest, TheSteeringLockWrittenToTheControllerLimitsTheWheels) {
  Ground();
  CarController* car = Car("PlayerCar", CarHandling::Defaults());
  struct Row {
    float lock;
    float steer;
    float wheels;  // degrees at the front wheels
  };
  // The expected angle is lock times steer, each limited first: 10 and 0.5 give 5, 40 and 3 give
  // 40 because steer stops at 1, and 120 counts as 89.
  const Row rows[] = {
      {40, 1, 40},   {40, -1, -40}, {25, 1, 25}, {10, -1, -10},
      {10, 0.5f, 5}, {0, 1, 0},     {40, 3, 40},  // steering past full lock is full lock
      {120, 1, 89},                               // a lock past the side is the most a wheel turns
      {-15, 1, 0},                                // a negative lock is none, not steering the wrong way
      {NAN, 1, 0},                                // nor is one that is not a number
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lock);
    SCOPED_TRACE(row.steer);
    car->steerAngle = row.lock;
    car->steer = row.steer;
    Seconds(1.0f);
    // Wheels 0 and 1 are the front pair and share one angle; 2 and 3 are the rear pair and stay
    // straight whatever the input.
    EXPECT_NEAR(car->WheelSteerAngle(0), row.wheels, 1e-3f);
    EXPECT_NEAR(car->WheelSteerAngle(1), row.wheels, 1e-3f);
    EXPECT_EQ(car->WheelSteerAngle(2), 0.0f);
    EXPECT_EQ(car->WheelSteerAngle(3), 0.0f);
  }
  // A wheel model follows its wheel, turned by the same angle.
  GameObject* wheel = world().CreateObject("WheelFL");
  car->wheelVisuals[0] = wheel;
  car->steerAngle = 30.0f;
  car->steer = -1.0f;
  Seconds(1.0f);
  EXPECT_TRUE(Near(wheel->transform().Position(), car->WheelPosition(0), 1e-5f));
  // In the car's own frame the car's heading drops out, leaving only the wheel's turn; atan2(x, z)
  // is 0 straight ahead and negative to the left, so a lock of 30 with steer -1 reads -30.
  glm::vec3 f = car->transform().InverseTransformDirection(wheel->transform().Forward());
  EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), -30.0f, 0.01f);
}

TEST_F(CarTest, ASmallerLockTurnsTheCarLessAndPositiveSteeringTurnsRight) {
  auto heading = [](float lock) {
    Engine local;
    local.world().CreateObject("Ground")->AddComponent<PlaneCollider>();
    GameObject* object = local.world().CreateObject("PlayerCar");
    object->transform().SetPosition({0, 0.5f, 0});
    CarController* car = AddCar(*object, CarHandling::Defaults());
    // Both runs gain speed with the same throttle and straight wheels, and enter the turn
    // coasting, so the lock is the only difference between them.
    car->throttle = 0.4f;
    for (int i = 0; i < 120; ++i) {
      local.Frame(local.time().fixedDeltaTime);
    }
    car->throttle = 0.0f;
    car->steer = 1.0f;
    car->steerAngle = lock;
    // One second of turning keeps the heading readable: atan2 jumps from 180 to -180 degrees, so a
    // much longer turn could come out negative and break the comparison.
    for (int i = 0; i < 60; ++i) {
      local.Frame(local.time().fixedDeltaTime);
    }
    glm::vec3 f = object->transform().Forward();
    return glm::degrees(std::atan2(f.x, f.z));  // turned toward +X (right) is positive
  };
  const float wide = heading(35.0f);
  const float narrow = heading(10.0f);
  EXPECT_GT(narrow, 5.0f);
  EXPECT_GT(wide, 2.0f * narrow);
}

TEST_F(CarTest, AStartHoldKeepsEveryCarAtTheLineUntilItIsSwitchedOff) {
  Ground();
  GameObject* starter = world().CreateObject("starter");
  // The hold sits on an object of its own, is given no list of cars and is added before they
  // exist, yet both have to obey it.
  starter->AddComponent<StartHold>();
  CarController* a = Car("PlayerCar", CarHandling::Defaults(), {0, 0.8f, 0});
  CarController* b = Car("enemyCar1", FastestHandling(), {4, 0.8f, 0});
  for (CarController* car : {a, b}) {
    // Full throttle and some steering are applied throughout, so a hold that leaked either would
    // show as movement or a changed heading.
    car->throttle = 1.0f;
    car->steer = 0.5f;
  }
  Seconds(4.0f);
  for (CarController* car : {a, b}) {
    SCOPED_TRACE(car->gameObject().Name());
    glm::vec3 at = car->transform().Position();
    EXPECT_NEAR(at.z, 0.0f, 0.01f);
    EXPECT_NEAR(at.x, car == a ? 0.0f : 4.0f, 0.01f);
    EXPECT_LT(at.y, 0.7f);  // it dropped onto its wheels
    EXPECT_TRUE(Near(car->transform().Forward(), {0, 0, 1}, 0.01f));
    EXPECT_TRUE(car->WheelGrounded(0) && car->WheelGrounded(3));
    // The engine must give no force at all, not merely be outmatched by the brakes.
    EXPECT_EQ(car->EngineForce(), 0.0f);
  }

  starter->SetActive(false);  // "LET'S GO"
  // Straight wheels make the distance along z a fair measure of the start.
  a->steer = 0.0f;
  b->steer = 0.0f;
  Seconds(2.0f);
  EXPECT_GT(a->transform().Position().z, 5.0f);
  EXPECT_GT(b->transform().Position().z, 5.0f);

  // One car held on its own.
  b->held = true;
  // This car is already moving when it is held, so it needs room to stop; the 3 m are measured on
  // the ground plane, without the height.
  const glm::vec3 heldAt = b->transform().Position();
  Seconds(2.0f);
  EXPECT_LT(
      glm::length(glm::vec2(b->transform().Position().x - heldAt.x, b->transform().Position().z - heldAt.z)),
      3.0f);  // it stops within a few metres and stays
  const glm::vec3 stoppedAt = b->transform().Position();
  Seconds(1.0f);
  EXPECT_TRUE(Near(b->transform().Position(), stoppedAt, 0.01f));
  EXPECT_GT(a->Speed(), 10.0f);
}

TEST_F(CarTest, ACarWaitingForItsDriverStaysPutWhenRammedAndGoesOnceDriven) {
  Ground();
  CarController* waiting = Car("PlayerCar", CarHandling::Defaults(), {0, 0.8f, 0});
  waiting->holdUntilDriven = true;
  // Half a metre off centre, so the hit also tries to turn the waiting car. At 15 m/s the 30 m gap
  // takes about two seconds, well inside the four that follow.
  CarController* rammer = Car("enemyCar1", CarHandling::Defaults(), {0.5f, 0.8f, -30.0f});
  rammer->GetComponent<Rigidbody>()->mass = 1800.0f;
  Seconds(0.5f);
  rammer->GetComponent<Rigidbody>()->SetVelocity({0.0f, 0.0f, 15.0f});
  Seconds(4.0f);
  // Multiplying by (1, 0, 1) drops the height, which depends on how the car sits on its springs,
  // and leaves the ground position to compare.
  EXPECT_TRUE(Near(waiting->transform().Position() * glm::vec3(1, 0, 1), {0, 0, 0}, 0.05f));
  EXPECT_FALSE(waiting->Driven());
  // The first input both ends the wait and marks the car as driven; being rammed did neither.
  waiting->throttle = 1.0f;
  Seconds(2.0f);
  EXPECT_TRUE(waiting->Driven());
  EXPECT_GT(waiting->Speed(), 5.0f);
}

TEST_F(CarTest, KnocksThatWouldRollACarLeaveItOnItsWheels) {
  struct Knock {
    const char* name;
    glm::vec3 spin;      // rad/s given to the car at once
    float sideRamSpeed;  // m/s of a heavy car driven into its flank (0: none)
  };
  // The car faces +Z, so a spin about z rolls it and one about x pitches it.
  const Knock knocks[] = {{"a roll spin", {0, 0, 7}, 0.0f},
                          {"a pitch spin", {6, 0, 0}, 0.0f},
                          {"a heavy car into its side", {0, 0, 0}, 22.0f}};
  for (const Knock& k : knocks) {
    SCOPED_TRACE(k.name);
    Engine local;
    World& w = local.world();
    w.CreateObject("Ground")->AddComponent<PlaneCollider>();
    GameObject* o = w.CreateObject("Car");
    o->transform().SetPosition({0, 0.6f, 0});
    CarController* car = AddCar(*o, CarHandling::Defaults());
    Rigidbody* rammer = nullptr;
    if (k.sideRamSpeed > 0.0f) {
      GameObject* r = w.CreateObject("Rammer");
      r->transform().SetPosition({-20.0f, 0.6f, 0.0f});
      // Turned to face +X, the direction it is later launched in, so it rolls on its wheels
      // instead of sliding sideways.
      r->transform().LookAt({0.0f, 0.6f, 0.0f});
      AddCar(*r, CarHandling::Defaults());
      rammer = r->GetComponent<Rigidbody>();
      rammer->mass = 2000.0f;
    }
    // A second to settle on the springs, so that the drop from the start height is not part of the
    // measured tilt.
    for (int i = 0; i < 60; ++i) {
      local.Frame(1.0 / 60.0);
    }
    car->GetComponent<Rigidbody>()->SetAngularVelocity(k.spin);
    if (rammer != nullptr) {
      rammer->SetVelocity({k.sideRamSpeed, 0.0f, 0.0f});
    }
    float worst = 0.0f;
    for (int i = 0; i < 180; ++i) {
      local.Frame(1.0 / 60.0);
      // The tilt is the angle between the car's up and the world's: up.y of 1 is 0 degrees, 0.5 is
      // 60. Rounding can push up.y just past 1, where acos gives NaN, hence the clamp. The worst
      // frame of three seconds counts, so a car that rolls right over and lands upright still
      // fails.
      worst = std::max(worst, glm::degrees(std::acos(std::clamp(o->transform().Up().y, -1.0f, 1.0f))));
    }
    EXPECT_LT(worst, 60.0f);
    EXPECT_GT(o->transform().Up().y, 0.98f) << "back on its wheels";
  }
}

// Barriers as the race builds them, walls of boxes 2 m long, so that the car meets the seams between
// them as it slides: a straight one along +z at x = -8, and the outside of a bend of 73 m round
// (-65, 100) that a car going straight on at the bend's start meets at about 32 degrees.
const glm::vec3 kBendCentre(-65.0f, 0.0f, 100.0f);
constexpr float kBendRadius = 73.0f;

/// The ground, the straight barrier or the bend's, and a car settled on its wheels before it, heading
/// `degrees` from +z (negative: towards -x) and then launched at `kmh`.
CarController* CarBeforeABarrier(Engine& local, bool bend, float degrees, float kmh, WallCollider** barrier) {
  World& w = local.world();
  w.CreateObject("Ground")->AddComponent<PlaneCollider>();
  std::vector<glm::vec3> foot;
  if (bend) {
    for (float a = -0.2f; a < 1.8f; a += 2.0f / kBendRadius) {
      foot.push_back(kBendCentre + kBendRadius * glm::vec3(std::cos(a), 0.0f, std::sin(a)));
    }
  } else {
    for (float z = -20.0f; z <= 200.0f; z += 2.0f) {
      foot.push_back({-8.0f, 0.0f, z});
    }
  }
  auto* wall = w.CreateObject("Barrier")->AddComponent<WallCollider>();
  wall->thickness = 1.0f;
  // Looking along the foot, the right is the outside of the bend, and -x on the straight.
  wall->back = bend ? WallCollider::Back::Right : WallCollider::Back::Left;
  wall->SetFoot(foot);
  *barrier = wall;
  GameObject* o = w.CreateObject("Car");
  const float yaw = glm::radians(degrees);
  o->transform().SetPosition(bend ? glm::vec3(-3.0f, 0.4f, 90.0f) : glm::vec3(-1.0f, 0.4f, 0.0f));
  o->transform().SetRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
  CarController* car = AddCar(*o, CarHandling::Defaults());
  for (int i = 0; i < 30; ++i) {
    local.Frame(1.0 / 60.0);
  }
  car->GetComponent<Rigidbody>()->SetVelocity(glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw)) * (kmh / 3.6f));
  return car;
}

TEST_F(CarTest, AShallowHitOnAWallOfBoxesGlancesAndAHeadOnHitStops) {
  // The barriers above; the car rolls with no pedal.
  struct Row {
    const char* name;
    bool bend;
    float degrees;
    float kmh;
    float minKmh;
    float maxKmh;
    float maxOffParallel;  // degrees off the wall's line where the car ends (180: no matter)
  };
  const Row rows[] = {{"at 15 degrees", false, -15.0f, 100.0f, 60.0f, 101.0f, 10.0f},
                      {"at 20 degrees", false, -20.0f, 100.0f, 60.0f, 101.0f, 10.0f},
                      {"head on", false, -90.0f, 100.0f, 0.0f, 20.0f, 180.0f},
                      {"straight on into a bend", true, 0.0f, 145.0f, 60.0f, 146.0f, 15.0f}};
  const glm::vec3 centre = kBendCentre;
  const float radius = kBendRadius;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Engine local;
    WallCollider* wall = nullptr;
    CarController* car = CarBeforeABarrier(local, row.bend, row.degrees, row.kmh, &wall);
    GameObject* o = &car->gameObject();
    float worstTilt = 0.0f;
    float highest = 0.0f;
    for (int i = 0; i < 120; ++i) {
      local.Frame(1.0 / 60.0);
      worstTilt = std::max(worstTilt, glm::degrees(std::acos(std::clamp(o->transform().Up().y, -1.0f, 1.0f))));
      highest = std::max(highest, o->transform().Position().y);
    }
    const float kmh = car->Speed() * 3.6f;
    EXPECT_GE(kmh, row.minKmh);
    EXPECT_LE(kmh, row.maxKmh);
    const glm::vec3 p = o->transform().Position();
    const glm::vec3 f = o->transform().Forward();
    // The wall's line where the car is: along +z, or square to the bend's radius.
    const glm::vec3 out = glm::normalize(glm::vec3(p.x - centre.x, 0.0f, p.z - centre.z));
    const glm::vec3 along = row.bend ? glm::vec3(-out.z, 0.0f, out.x) : glm::vec3(0.0f, 0.0f, 1.0f);
    const float off = glm::degrees(std::acos(std::clamp(std::fabs(glm::dot(f, along)), 0.0f, 1.0f)));
    EXPECT_LE(off, row.maxOffParallel);
    EXPECT_LT(worstTilt, 15.0f) << "never lifted onto the wall";
    EXPECT_LT(highest, 1.0f);
    const bool roadSide = row.bend ? glm::length(glm::vec3(p.x, 0.0f, p.z) - centre) < radius : p.x > -8.0f;
    EXPECT_TRUE(roadSide) << "on the road side of the wall";
  }
}

TEST_F(CarTest, AScrubbingWallTakesSpeedAlongItForHowHardAndHowLongTheCarPressesIt) {
  // The barriers above, once slippery (the defaults) and once scrubbing as the race's do. A
  // glance costs a little more than on the slippery wall and still leaves the car parallel to it; a
  // car driving flat out straight on into a bend, held against its outside by the bend, loses most
  // of what the slippery wall let it keep.
  struct Row {
    const char* name;
    bool bend;
    float degrees;  // heading, degrees from +z (negative: towards -x)
    float throttle;
    float seconds;
    float minShare;  // of the launch speed, kept on the scrubbing wall
    float maxShare;
    float maxShareOfSlippery;  // of what the same run keeps on the slippery wall
  };
  const Row rows[] = {{"a glance at 17.5 degrees", false, -17.5f, 0.0f, 2.0f, 0.7f, 0.9f, 0.92f},
                      {"flat out round the outside of a bend", true, 0.0f, 1.0f, 3.0f, 0.0f, 0.6f, 0.5f}};
  const float launch = 100.0f / 3.6f;
  struct Run {
    float share;
    float offParallel;
  };
  auto run = [&](const Row& row, bool scrubbing) {
    Engine local;
    WallCollider* wall = nullptr;
    CarController* car = CarBeforeABarrier(local, row.bend, row.degrees, 100.0f, &wall);
    GameObject* o = &car->gameObject();
    if (scrubbing) {
      wall->scrub = 0.2f;
      wall->rubDrag = 5.0f;
      wall->rubRampSeconds = 0.5f;
    }
    car->throttle = row.throttle;
    for (int i = 0; i < static_cast<int>(std::lround(row.seconds * 60.0f)); ++i) {
      local.Frame(1.0 / 60.0);
    }
    const glm::vec3 f = o->transform().Forward();
    const float off = glm::degrees(std::acos(std::clamp(std::fabs(f.z), 0.0f, 1.0f)));
    EXPECT_GT(o->transform().Up().y, 0.97f) << "on its wheels";
    return Run{car->Speed() / launch, off};
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Run slippery = run(row, false);
    const Run scrubbed = run(row, true);
    EXPECT_GE(scrubbed.share, row.minShare);
    EXPECT_LE(scrubbed.share, row.maxShare);
    EXPECT_LE(scrubbed.share, row.maxShareOfSlippery * slippery.share);
    if (!row.bend) {
      EXPECT_LE(scrubbed.offParallel, 10.0f) << "the scrub turns the car no more than the slippery wall does";
    }
  }
}

TEST_F(CarTest, StabilityControlStopsASpinButLetsTheWheelsTurnTheCar) {
  Ground();
  CarController* spun = Car("Spun", CarHandling::Defaults(), {0, 0.6f, 0});
  // Forty metres to the side, so the two cars never touch.
  CarController* turning = Car("Turning", CarHandling::Defaults(), {40, 0.6f, 0});
  Seconds(0.5f);
  for (CarController* car : {spun, turning}) {
    car->GetComponent<Rigidbody>()->SetVelocity({0.0f, 0.0f, 20.0f});
  }
  turning->steer = 1.0f;
  turning->steerAngle = 10.0f;
  // A knock from behind at the corner: the car would pirouette.
  spun->GetComponent<Rigidbody>()->SetAngularVelocity({0.0f, 4.0f, 0.0f});
  // Unchecked, 4 rad/s for 0.75 s would be 3 rad, about 172 degrees, and heading.z would be
  // negative.
  Seconds(0.75f);
  const glm::vec3 heading = spun->transform().Forward();
  EXPECT_LT(std::fabs(spun->GetComponent<Rigidbody>()->AngularVelocity().y), 0.6f);
  EXPECT_GT(heading.z, 0.0f) << "it never turned more than a quarter round";
  // Full lock of 10 degrees at about 20 m/s asks for about 1.3 rad/s: the aid leaves it be.
  const float asked =
      turning->ForwardSpeed() * std::tan(glm::radians(10.0f)) / CarHandling::Defaults().wheelBase;
  // The turn rate asked for is speed times tan(steer angle) / wheelbase. Tyres slip, so 60% is
  // enough: of 1.3 rad/s that is about 0.8, more than the 0.6 the spinning car has to be brought
  // below.
  EXPECT_GT(turning->GetComponent<Rigidbody>()->AngularVelocity().y, 0.6f * asked);
}

TEST_F(CarTest, InputsThatAreNotNumbersNeverReachTheSimulation) {
  Ground();
  CarController* car = Car("PlayerCar", CarHandling::Defaults());
  const float inf = std::numeric_limits<float>::infinity();
  // NaN fails every ordered comparison, so a plain clamp lets it through, while an infinity would
  // be clamped to full input; the car has to stand still and keep its heading with both.
  car->throttle = NAN;
  car->brake = -inf;
  car->steer = inf;
  car->steerAngle = NAN;
  Seconds(3.0f);
  glm::vec3 at = car->transform().Position();
  EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
  EXPECT_LT(car->Speed(), 0.1f);
  EXPECT_TRUE(Near(car->transform().Forward(), {0, 0, 1}, 1e-3f));
}

}  // namespace
}  // namespace rv::test
