/*
 * Steps the car's control mode round a cycle of three buttons. Each press handler writes its own
 * mode into the shared CarControllerSettings, then has ShowSwitches reveal the button for the mode
 * that comes after it.
 */
#include "race/ControlModeSwitch.h"

#include "platform/core/Require.h"
#include "platform/core/Time.h"
#include "platform/physics/CarControllerSettings.h"

namespace rv::race {

void ControlModeSwitch::DescribeOperations(Ops<ControlModeSwitch>& ops) {
  ops.Add("ButtonsControl", &ControlModeSwitch::ButtonsControl);
  ops.Add("TiltControls", &ControlModeSwitch::TiltControls);
  ops.Add("SteeringControl", &ControlModeSwitch::SteeringControl);
}

void ControlModeSwitch::DescribeRequired(Required<ControlModeSwitch>& required) {
  required.Add("SteeringControls", &ControlModeSwitch::SteeringControls);
  required.Add("GyroControls", &ControlModeSwitch::GyroControls);
  required.Add("ArrowControls", &ControlModeSwitch::ArrowControls);
}

void ControlModeSwitch::Start() {
  if (!timeReleased_) {
    Time::SetTimeScale(1.0f);
    // Set before the buttons are looked up, so a start that fails there and runs again skips the
    // release.
    timeReleased_ = true;
  }
  ShowSwitches(false, true, false);
}

// The flags name the button to offer, not the mode in force: (false, true, false) offers tilt
// while touch buttons steer.
void ControlModeSwitch::ShowSwitches(bool arrow, bool gyro, bool steering) {
  // All three are looked up first, so a missing one leaves the switch as it was instead of showing none.
  GameObject& arrowObject = Require(ArrowControls, kTypeName, "ArrowControls");
  GameObject& gyroObject = Require(GyroControls, kTypeName, "GyroControls");
  GameObject& steeringObject = Require(SteeringControls, kTypeName, "SteeringControls");
  arrowObject.SetActive(arrow);
  gyroObject.SetActive(gyro);
  steeringObject.SetActive(steering);
}

void ControlModeSwitch::ButtonsControl() {
  CarControllerSettings::Instance().mobileController = MobileControllerType::TouchScreen;
  ShowSwitches(false, true, false);
}

void ControlModeSwitch::TiltControls() {
  // Pressing the tilt button makes Gyro the mode and swaps that button for the steering-wheel one.
  CarControllerSettings::Instance().mobileController = MobileControllerType::Gyro;
  ShowSwitches(false, false, true);
}

void ControlModeSwitch::SteeringControl() {
  CarControllerSettings::Instance().mobileController = MobileControllerType::SteeringWheel;
  // Offering the touch buttons again closes the cycle.
  ShowSwitches(true, false, false);
}

}  // namespace rv::race
