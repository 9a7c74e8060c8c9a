/*
 * Feeds keys, gamepad, tilt, mouse and on-screen controls to a CarInput and checks the throttle,
 * brake and steering it writes to the car's controller. A test sets a device state, lets frames
 * run and reads the controller, usually through Read. The fixture first neutralises the response
 * curve, the screen dead zone and the easing so that mappings give round numbers, and tests of
 * those tunings put the default values back. The control mode is a setting outside the input
 * component, so tests switch it separately. The last tests cover the rescue request and what
 * happens when the input is switched off.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "PhysicsFixture.h"
#include "TestKeys.h"
#include "platform/core/Input.h"
#include "platform/physics/CarInput.h"

namespace rv::test {
namespace {

/// What the player's input hands the car in each control mode; the car is not driven here.
class CarInputTest : public PhysicsTest {
 public:
  CarInputTest() {
    GameObject* object = world().CreateObject("PlayerCar");
    car = AddCar(*object, CarHandling::Defaults());
    // No ground is created in this fixture, so without this the car would fall for as long as the
    // test runs.
    car->GetComponent<Rigidbody>()->useGravity = false;
    input = object->AddComponent<CarInput>();
    input->pressed = test::TestKeys;
    // The mapping of every control, undisturbed by the easing and the response curve (tested below).
    input->analogueCurve = 1.0f;
    input->screenDeadZone = 0.0f;
    input->digitalSteerTime = 0.0f;
    input->digitalReturnTime = 0.0f;
    Steps(1);
  }
  InputState& in() { return engine.input(); }
  /// The input's steering as the game has it, untuned.
  void GameOwnValues() {
    // A CarInput on its own, attached to no object, supplies the defaults. What the player holds,
    // such as wheelAngle, joystick and the held buttons, is not reset here, so a caller has to set
    // it itself.
    const CarInput defaults;
    input->analogueCurve = defaults.analogueCurve;
    input->screenDeadZone = defaults.screenDeadZone;
    input->digitalSteerTime = defaults.digitalSteerTime;
    input->digitalReturnTime = defaults.digitalReturnTime;
    input->stickDeadZone = defaults.stickDeadZone;
    input->tiltDeadZone = defaults.tiltDeadZone;
    input->steeringSensitivity = defaults.steeringSensitivity;
    input->stickSensitivity = defaults.stickSensitivity;
    input->tiltSensitivity = defaults.tiltSensitivity;
    input->tiltCentre = defaults.tiltCentre;
  }
  /// The three values the car got after one frame.
  glm::vec3 Read() {
    // The frame must come first, because the car's values change only when the input component
    // runs. In the result x is the throttle, y the brake and z the steering.
    Steps(1);
    return {car->throttle, car->brake, car->steer};
  }

  CarController* car = nullptr;
  CarInput* input = nullptr;
};

constexpr MobileControllerType kModes[] = {MobileControllerType::TouchScreen, MobileControllerType::Gyro,
                                           MobileControllerType::SteeringWheel,
                                           MobileControllerType::Joystick};

TEST_F(CarInputTest, KeysGamepadAndPedalsWorkInEveryMode) {
  struct Row {
    const char* name;
    std::function<void(CarInputTest&, bool)> hold;
    glm::vec3 want;  // throttle, brake, steer
  };
  // The controls for slowing down differ. S, the left trigger and the brake pedal ask for throttle
  // -1, while Space and East put on the brake. The stick at -0.575 gives -0.5, because its default
  // dead zone of 0.15 is cut off and the rest stretched: (0.575 - 0.15) / 0.85 = 0.5.
  const Row rows[] = {
      {"Up",
       [](CarInputTest& t, bool on) { on ? t.in().PressKey(Key::Up) : t.in().ReleaseKey(Key::Up); },
       {1, 0, 0}},
      {"S",
       [](CarInputTest& t, bool on) { on ? t.in().PressKey(Key::S) : t.in().ReleaseKey(Key::S); },
       {-1, 0, 0}},
      {"Right",
       [](CarInputTest& t, bool on) { on ? t.in().PressKey(Key::Right) : t.in().ReleaseKey(Key::Right); },
       {0, 0, 1}},
      {"A",
       [](CarInputTest& t, bool on) { on ? t.in().PressKey(Key::A) : t.in().ReleaseKey(Key::A); },
       {0, 0, -1}},
      {"Space",
       [](CarInputTest& t, bool on) { on ? t.in().PressKey(Key::Space) : t.in().ReleaseKey(Key::Space); },
       {0, 1, 0}},
      {"stick half left",
       [](CarInputTest& t, bool on) { t.in().SetGamepadAxis(GamepadAxis::LeftX, on ? -0.575f : 0.0f); },
       {0, 0, -0.5f}},
      {"stick in its dead zone",
       [](CarInputTest& t, bool on) { t.in().SetGamepadAxis(GamepadAxis::LeftX, on ? 0.1f : 0.0f); },
       {0, 0, 0}},
      {"right trigger",
       [](CarInputTest& t, bool on) { t.in().SetGamepadAxis(GamepadAxis::TriggerRight, on ? 0.6f : 0.0f); },
       {0.6f, 0, 0}},
      {"left trigger",
       [](CarInputTest& t, bool on) { t.in().SetGamepadAxis(GamepadAxis::TriggerLeft, on ? 1.0f : 0.0f); },
       {-1, 0, 0}},
      {"East", [](CarInputTest& t, bool on) { t.in().SetGamepadButton(GamepadButton::East, on); }, {0, 1, 0}},
      {"accelerate pedal", [](CarInputTest& t, bool on) { t.input->accelerateHeld = on; }, {1, 0, 0}},
      {"brake pedal", [](CarInputTest& t, bool on) { t.input->brakeHeld = on; }, {-1, 0, 0}},
  };
  for (MobileControllerType mode : kModes) {
    SCOPED_TRACE(static_cast<int>(mode));
    // The mode is reached through CarControllerSettings::Instance() and is not a field of the
    // input, so it can change while the same CarInput keeps running.
    CarControllerSettings::Instance().mobileController = mode;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      row.hold(*this, true);
      glm::vec3 got = Read();
      EXPECT_NEAR(got.x, row.want.x, 1e-4f);
      EXPECT_NEAR(got.y, row.want.y, 1e-4f);
      EXPECT_NEAR(got.z, row.want.z, 1e-4f);
      // Letting go must bring all three values back to exactly zero within one frame, otherwise
      // this row would leak into the next.
      row.hold(*this, false);
      EXPECT_EQ(Read(), glm::vec3(0.0f));
    }
  }
}

TEST_F(CarInputTest, EachModeSteersWithItsOwnOnScreenControlOnly) {
  struct Row {
    MobileControllerType mode;
    float steer;  // with every on-screen steering control set as below
  };
  // Right button held, a tilt of 0.27 g to the left, the wheel at 0.6 right, the stick at 0.3 left.
  const Row rows[] = {
      {MobileControllerType::TouchScreen, 1.0f},
      {MobileControllerType::Gyro, -0.5f},
      {MobileControllerType::SteeringWheel, 0.6f},
      {MobileControllerType::Joystick, -0.3f},
  };
  // All four controls are set together and disagree, so a mode that listened to the wrong one
  // would give another row's value. The tilt of 0.27 g gives half lock: 0.04 g is dead zone and
  // full lock comes at 0.5 g, so (0.27 - 0.04) / 0.46 = 0.5.
  input->rightHeld = true;
  in().SetAcceleration({-0.27f, -0.3f, -0.9f});
  input->wheelAngle = 0.6f;
  input->joystick = {-0.3f, 0.0f};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.mode));
    CarControllerSettings::Instance().mobileController = row.mode;
    EXPECT_NEAR(Read().z, row.steer, 1e-4f);
    // The keys still win over the screen.
    in().PressKey(Key::Left);
    EXPECT_EQ(Read().z, -1.0f);
    in().ReleaseKey(Key::Left);
    Steps(1);
  }
  // Both buttons held steer nowhere; a wheel dragged past its end is full lock.
  CarControllerSettings::Instance().mobileController = MobileControllerType::TouchScreen;
  // The right button is still held from above, so this makes it both.
  input->leftHeld = true;
  EXPECT_EQ(Read().z, 0.0f);
  CarControllerSettings::Instance().mobileController = MobileControllerType::SteeringWheel;
  input->wheelAngle = -7.0f;
  EXPECT_EQ(Read().z, -1.0f);
}

TEST_F(CarInputTest, TiltOnADesktopComesFromTheMouseOnceItHasMoved) {
  CarControllerSettings::Instance().mobileController = MobileControllerType::Gyro;
  // The mouse steers by its distance from the middle of the screen as a share of half the width.
  // At 1000 wide, x = 750 gives (750 - 500) / 500 = 0.5, x = 0 gives -1 and x = 500 gives 0. The
  // height of the pointer makes no difference.
  in().SetScreenSize(1000, 600);
  // No sensor, and a pointer that never moved (resting in a corner): no steering at all.
  EXPECT_EQ(Read().z, 0.0f);
  in().SetMousePosition({750, 300});
  EXPECT_NEAR(Read().z, 0.5f, 1e-4f);
  in().SetMousePosition({0, 300});
  EXPECT_NEAR(Read().z, -1.0f, 1e-4f);
  in().SetMousePosition({500, 10});
  EXPECT_NEAR(Read().z, 0.0f, 1e-4f);
  // A real sensor takes over from the mouse; a small tilt is in the dead zone.
  in().SetMousePosition({900, 10});
  // The pointer at 900 would steer 0.8, so the zero shows that the sensor has taken over. A roll
  // of 0.02 g is inside the dead zone of 0.04 g.
  in().SetAcceleration({0.02f, -0.2f, -0.98f});
  EXPECT_EQ(Read().z, 0.0f);
  in().SetAcceleration({0.5f, -0.2f, -0.84f});
  EXPECT_NEAR(Read().z, 1.0f, 1e-4f);
}

TEST_F(CarInputTest, KeysAndButtonsEaseTheWheelOutAndLetItBackQuicker) {
  const CarInput defaults;
  // Undoes part of the constructor's set-up: easing is what this test measures, so both times need
  // their default lengths.
  input->digitalSteerTime = defaults.digitalSteerTime;
  input->digitalReturnTime = defaults.digitalReturnTime;
  const float out = defaults.digitalSteerTime;
  const float back = defaults.digitalReturnTime;
  ASSERT_LT(back, out) << "the wheel comes back faster than it goes out";
  struct Row {
    const char* name;
    std::function<void(CarInputTest&, bool)> hold;
    float sign;
  };
  const Row rows[] = {
      {"Left key",
       [](CarInputTest& t, bool on) { on ? t.in().PressKey(Key::Left) : t.in().ReleaseKey(Key::Left); },
       -1.0f},
      {"right button", [](CarInputTest& t, bool on) { t.input->rightHeld = on; }, 1.0f},
  };
  // The right button steers only in this mode, whereas the Left key would work in any of them.
  CarControllerSettings::Instance().mobileController = MobileControllerType::TouchScreen;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.hold(*this, true);
    Seconds(out * 0.5f);
    EXPECT_NEAR(car->steer, row.sign * 0.5f, 0.05f) << "half way out after half the time";
    // Half the time has already passed, so the total is one and a half times what full lock needs.
    // The exact comparison then shows that the steering stops at the end.
    Seconds(out);
    EXPECT_EQ(car->steer, row.sign) << "then full lock, and no further";
    row.hold(*this, false);
    Seconds(back * 0.5f);
    // The tolerance is wider than on the way out because the return is quicker, which makes one
    // frame a larger part of it.
    EXPECT_NEAR(car->steer, row.sign * 0.5f, 0.1f);
    // Together with the half before it this makes 1.1 return times, enough to land on exactly
    // zero.
    Seconds(back * 0.6f);
    EXPECT_EQ(car->steer, 0.0f) << "straight again";
  }
  // From full left, the right key swings through the centre at the quick rate first.
  in().PressKey(Key::Left);
  Seconds(out * 1.2f);
  in().ReleaseKey(Key::Left);
  // No frame runs between letting go of Left and pressing Right, so the steering starts this swing
  // from full left.
  in().PressKey(Key::Right);
  // Getting from -1 to the centre takes one return time. Only beyond the centre does the slower
  // outward time apply, hence the second wait.
  Seconds(back);
  EXPECT_NEAR(car->steer, 0.0f, 0.1f);
  Seconds(out * 1.2f);
  EXPECT_EQ(car->steer, 1.0f);
  in().ReleaseKey(Key::Right);
}

TEST_F(CarInputTest, ProportionalSteeringIsFineNearTheCentreAndFullAtTheEnd) {
  const CarInput defaults;
  // Only the curve and the dead zone go back to their defaults. Key easing stays off, as the wheel
  // is read after one frame.
  input->analogueCurve = defaults.analogueCurve;
  input->screenDeadZone = defaults.screenDeadZone;
  CarControllerSettings::Instance().mobileController = MobileControllerType::SteeringWheel;
  // Starts below every steering value the loop can give, and then holds the result of the wheel
  // position before.
  float last = -1.0f;
  for (float wheel : {0.0f, 0.03f, 0.2f, 0.5f, 0.8f, 1.0f}) {
    SCOPED_TRACE(wheel);
    input->wheelAngle = wheel;
    const float steer = Read().z;
    if (wheel <= defaults.screenDeadZone) {
      EXPECT_EQ(steer, 0.0f) << "a thumb resting near the centre steers nothing";
    } else if (wheel < 1.0f) {
      // With the default dead zone of 0.05 and curve of 1.5, a wheel at 0.5 is 0.45 / 0.95 = 0.474
      // of its travel and steers 0.474 to the power 1.5, about 0.33.
      EXPECT_LT(steer, wheel) << "less than in proportion";
      EXPECT_GT(steer, last) << "but always more for more";
    } else {
      EXPECT_FLOAT_EQ(steer, 1.0f);
    }
    input->wheelAngle = -wheel;
    EXPECT_FLOAT_EQ(Read().z, -steer) << "the same both ways";
    last = steer;
  }
}

// Calls Response directly, so it needs no world or car. The curve is a power of the travel with
// the sign put back afterwards: at 1.5, a travel of -0.3 gives about -0.164.
TEST(CarInputResponseTest, AtTheDefaultSensitivityTheCurveIsTheGamesOwnAndFullTravelIsFullLockAtAny) {
  const float curve = CarInput().analogueCurve;
  for (float travel : {0.0f, 0.05f, 0.3f, -0.3f, 0.77f, -1.0f}) {
    SCOPED_TRACE(travel);
    // To the bit: races and recordings made before the tunings steer exactly as they did.
    EXPECT_EQ(CarInput::Response(travel, curve, 1.0f),
              std::copysign(std::pow(std::abs(travel), curve), travel));
    // A sensitivity of zero, below zero, infinite or not a number has no usable meaning as a
    // scale, so Response must treat it as 1.
    for (float broken : {0.0f, -2.0f, std::nanf(""), INFINITY}) {
      EXPECT_EQ(CarInput::Response(travel, curve, broken), CarInput::Response(travel, curve, 1.0f));
    }
  }
  // Sensitivity bends the curve by dividing its exponent, which leaves 0, 1 and -1 where they are.
  // That is why full travel is full lock at any setting.
  for (float sensitivity : {0.01f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 16.0f}) {
    SCOPED_TRACE(sensitivity);
    EXPECT_EQ(CarInput::Response(1.0f, curve, sensitivity), 1.0f);
    EXPECT_EQ(CarInput::Response(-1.0f, curve, sensitivity), -1.0f);
    EXPECT_EQ(CarInput::Response(0.0f, curve, sensitivity), 0.0f);
    // At 0.01 plain division would make the exponent 150, and 0.5 to that power rounds to zero in
    // a float. The check above zero therefore asks for more than the bare formula gives.
    const float half = CarInput::Response(0.5f, curve, sensitivity);
    EXPECT_GT(half, 0.0f) << "the extremes still steer";
    EXPECT_LT(half, 1.0f);
  }
}

TEST_F(CarInputTest, EachTuningChangesItsOwnControlOnly) {
  struct Row {
    const char* name;
    MobileControllerType mode;
    std::function<void(CarInputTest&)> device;  // one push of the control, as the player holds it
    std::function<void(CarInput&)> tune;
    float untuned;  // what the push steers with the game's own values (curve 1.5)
    float tuned;
  };
  // These helpers return a function that holds its own copy of the amount, so a row can keep it
  // after the helper has returned.
  auto stick = [](float x) { return [x](CarInputTest& t) { t.in().SetGamepadAxis(GamepadAxis::LeftX, x); }; };
  // Held up a little towards the player, as in the hand: a sensor that reads, whatever the roll.
  auto tilt = [](float x) {
    // The z part is chosen so that the reading is always 1 g long: x squared, 0.09 and z squared
    // add up to 1. At x = 0.2, z is about -0.93.
    return [x](CarInputTest& t) { t.in().SetAcceleration({x, -0.3f, -std::sqrt(0.91f - x * x)}); };
  };
  auto wheel = [](float w) { return [w](CarInputTest& t) { t.input->wheelAngle = w; }; };
  // 0.3 of the stick is (0.3 - 0.15) / 0.85 past the default dead zone: 0.176, 0.074 of lock.
  const float stick30 = std::pow(0.15f / 0.85f, 1.5f);
  // Half the stick is 0.35 / 0.85 = 0.412 of the travel past the dead zone, which steers about
  // 0.26.
  const float stick50 = std::pow(0.35f / 0.85f, 1.5f);
  // A tilt of 0.2 g is 0.16 g past the dead zone out of the 0.46 g up to full lock, which steers
  // about 0.21.
  const float tilt20 = std::pow(0.16f / 0.46f, 1.5f);
  // A sensitivity of 200 % halves the exponent from 1.5 to 0.75, so half stick goes from about
  // 0.26 to 0.51, and 50 % doubles it to 3. Rows with equal untuned and tuned values check that a
  // tuning for one device leaves another alone.
  const Row rows[] = {
      {"a stick dead zone of 40 % ignores a 30 % push", MobileControllerType::TouchScreen, stick(0.3f),
       [](CarInput& i) { i.stickDeadZone = 0.4f; }, stick30, 0.0f},
      {"no stick dead zone", MobileControllerType::TouchScreen, stick(0.3f),
       [](CarInput& i) { i.stickDeadZone = 0.0f; }, stick30, std::pow(0.3f, 1.5f)},
      {"the stick at 200 %", MobileControllerType::TouchScreen, stick(0.5f),
       [](CarInput& i) { i.stickSensitivity = 2.0f; }, stick50, std::pow(0.35f / 0.85f, 0.75f)},
      {"the steering at 50 % on the stick", MobileControllerType::TouchScreen, stick(-0.5f),
       [](CarInput& i) { i.steeringSensitivity = 0.5f; }, -stick50, -std::pow(0.35f / 0.85f, 3.0f)},
      {"the tilt's sensitivity leaves the stick alone", MobileControllerType::TouchScreen, stick(0.5f),
       [](CarInput& i) { i.tiltSensitivity = 2.0f; }, stick50, stick50},
      {"tilt calibrated at 0.2 g: the player's straight", MobileControllerType::Gyro, tilt(0.2f),
       [](CarInput& i) { i.tiltCentre = 0.2f; }, tilt20, 0.0f},
      {"tilt calibrated at 0.2 g: flat is a left turn", MobileControllerType::Gyro, tilt(0.0f),
       [](CarInput& i) { i.tiltCentre = 0.2f; }, 0.0f, -tilt20},
      {"a tilt dead zone of 0.25 g", MobileControllerType::Gyro, tilt(0.2f),
       [](CarInput& i) { i.tiltDeadZone = 0.25f; }, tilt20, 0.0f},
      {"tilt at 200 %", MobileControllerType::Gyro, tilt(0.2f), [](CarInput& i) { i.tiltSensitivity = 2.0f; },
       tilt20, std::pow(0.16f / 0.46f, 0.75f)},
      {"the stick's dead zone leaves the tilt alone", MobileControllerType::Gyro, tilt(0.2f),
       [](CarInput& i) { i.stickDeadZone = 0.5f; }, tilt20, tilt20},
      {"the steering at 200 % on the wheel", MobileControllerType::SteeringWheel, wheel(0.525f),
       [](CarInput& i) { i.steeringSensitivity = 2.0f; }, std::pow(0.5f, 1.5f), std::pow(0.5f, 0.75f)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (bool tuned : {false, true}) {
      // Starts both passes from the defaults, otherwise the tuning of the row before would still
      // be in force.
      GameOwnValues();
      if (tuned) {
        row.tune(*input);
      }
      CarControllerSettings::Instance().mobileController = row.mode;
      // The gamepad stick steers in every mode, so a push left over from an earlier row would
      // spoil the tilt and wheel rows. Stick rows set it again on the next line, before any frame
      // runs.
      in().SetGamepadAxis(GamepadAxis::LeftX, 0.0f);
      row.device(*this);
      Seconds(0.5f);  // a wheel let go comes back to the centre eased, not at once
      EXPECT_NEAR(Read().z, tuned ? row.tuned : row.untuned, 1e-4f) << (tuned ? "tuned" : "untuned");
    }
  }
  in().SetGamepadAxis(GamepadAxis::LeftX, 0.0f);
}

TEST_F(CarInputTest, TheSteeringsSensitivityQuickensTheKeysWayOutNotTheirWayBack) {
  CarControllerSettings::Instance().mobileController = MobileControllerType::TouchScreen;
  const CarInput defaults;
  for (float sensitivity : {0.5f, 1.0f, 2.0f}) {
    SCOPED_TRACE(sensitivity);
    GameOwnValues();
    input->steeringSensitivity = sensitivity;
    in().PressKey(Key::Right);
    Seconds(defaults.digitalSteerTime * 0.5f);
    // Half the default time gives 0.25, 0.5 and 1.0 at the three sensitivities. The last has just
    // reached full lock, hence the limit of 1.
    EXPECT_NEAR(car->steer, std::min(0.5f * sensitivity, 1.0f), 0.05f);
    // Long enough for the slowest case: at half sensitivity, 2.5 times the default time is 1.25
    // times what full lock takes. The return below must start from full lock to be half way after
    // half its time.
    Seconds(defaults.digitalSteerTime * 2.0f);
    in().ReleaseKey(Key::Right);
    Seconds(defaults.digitalReturnTime * 0.5f);
    EXPECT_NEAR(car->steer, 0.5f, 0.1f) << "straightening takes as long at any sensitivity";
    // Finishes the return, so the next sensitivity starts from the centre.
    Seconds(defaults.digitalReturnTime);
  }
}

// The on-screen flag stays true for as long as the button is held, like a key. The input itself
// has to notice the moment of pressing, or a held control would ask again on every frame.
TEST_F(CarInputTest, EveryRescueControlAsksOncePerPress) {
  struct Row {
    const char* name;
    std::function<void(CarInputTest&, bool)> press;
  };
  const Row rows[] = {
      {"R", [](CarInputTest& t, bool on) { on ? t.in().PressKey(Key::R) : t.in().ReleaseKey(Key::R); }},
      {"gamepad Back", [](CarInputTest& t, bool on) { t.in().SetGamepadButton(GamepadButton::Back, on); }},
      {"on-screen button", [](CarInputTest& t, bool on) { t.input->rescuePressed = on; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.press(*this, true);
    Steps(1);
    EXPECT_TRUE(car->rescueRequested);
    // Taken by the rescue; still held down, the control does not ask again.
    car->rescueRequested = false;
    Steps(3);
    EXPECT_FALSE(car->rescueRequested);
    // Letting go must not count as a press either.
    row.press(*this, false);
    Steps(1);
    EXPECT_FALSE(car->rescueRequested);
  }
}

TEST_F(CarInputTest, SwitchingTheInputOffLetsGoOfTheCar) {
  input->accelerateHeld = true;
  input->rightHeld = true;
  in().PressKey(Key::Space);
  EXPECT_EQ(Read(), glm::vec3(1, 1, 1));
  // The controls stay held from here on, so the zeros that follow come from switching off and not
  // from the player letting go.
  input->SetEnabled(false);
  EXPECT_EQ(Read(), glm::vec3(0.0f));
  // An AI driver may drive the car now without the input writing over it.
  car->throttle = 0.7f;
  // Read runs a frame first. The accelerate pedal is still held, so an input that went on writing
  // would turn the 0.7 into 1.
  EXPECT_EQ(Read().x, 0.7f);
}

}  // namespace
}  // namespace rv::test
