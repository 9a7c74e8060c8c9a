/*
 * Sets the car's input mode in the shared CarControllerSettings and keeps one of three on-screen
 * switches showing. The switch shown is never the one of the mode just chosen: touch shows gyro,
 * gyro shows steering, and steering shows arrow.
 */
#include "race/SetControls.h"

#include "platform/core/Require.h"
#include "platform/core/Time.h"
#include "platform/physics/CarControllerSettings.h"

namespace rv::race {

void SetControls::DescribeOperations(Ops<SetControls>& ops) {
  ops.Add("ButtonsControl", &SetControls::ButtonsControl);
  ops.Add("TiltControls", &SetControls::TiltControls);
  ops.Add("SteeringControl", &SetControls::SteeringControl);
}

void SetControls::Start() {
  // Should Start run again after ShowSwitches threw on a missing object, this flag keeps the retry
  // from overwriting a time scale set in the meantime.
  if (!timeReleased_) {
    Time::SetTimeScale(1.0f);
    timeReleased_ = true;
  }
  ShowSwitches(false, true, false);
}

void SetControls::ShowSwitches(bool arrow, bool gyro, bool steering) {
  // All three are looked up first, so a missing one leaves the switch as it was instead of showing none.
  GameObject& arrowObject = Require(ArrowControls, kTypeName, "ArrowControls");
  GameObject& gyroObject = Require(GyroControls, kTypeName, "GyroControls");
  GameObject& steeringObject = Require(SteeringControls, kTypeName, "SteeringControls");
  arrowObject.SetActive(arrow);
  gyroObject.SetActive(gyro);
  steeringObject.SetActive(steering);
}

void SetControls::ButtonsControl() {
  // Stored before the switches change, so the mode holds even if ShowSwitches then throws.
  CarControllerSettings::Instance().mobileController = MobileControllerType::TouchScreen;
  ShowSwitches(false, true, false);
}

void SetControls::TiltControls() {
  CarControllerSettings::Instance().mobileController = MobileControllerType::Gyro;
  ShowSwitches(false, false, true);
}

void SetControls::SteeringControl() {
  CarControllerSettings::Instance().mobileController = MobileControllerType::SteeringWheel;
  ShowSwitches(true, false, false);
}

}  // namespace rv::race
