#include "race/ControlModeSwitch.h"

#include <stdexcept>
#include <string>

#include "platform/core/Time.h"
#include "platform/physics/CarControllerSettings.h"

namespace rv::race {
namespace {

GameObject& Switch(const Ref<GameObject>& field, const char* name) {
  GameObject* object = field.Get();
  if (object == nullptr) {
    throw std::runtime_error(std::string("SetControls has no ") + name);
  }
  return *object;
}

}  // namespace

void ControlModeSwitch::DescribeOperations(Ops<ControlModeSwitch>& ops) {
  ops.Add("ButtonsControl", &ControlModeSwitch::ButtonsControl);
  ops.Add("TiltControls", &ControlModeSwitch::TiltControls);
  ops.Add("SteeringControl", &ControlModeSwitch::SteeringControl);
}

void ControlModeSwitch::Start() {
  if (!timeReleased_) {
    Time::SetTimeScale(1.0f);
    timeReleased_ = true;
  }
  ShowSwitches(false, true, false);
}

void ControlModeSwitch::ShowSwitches(bool arrow, bool gyro, bool steering) {
  // All three are looked up first, so a missing one leaves the switch as it was instead of showing none.
  GameObject& arrowObject = Switch(ArrowControls, "ArrowControls");
  GameObject& gyroObject = Switch(GyroControls, "GyroControls");
  GameObject& steeringObject = Switch(SteeringControls, "SteeringControls");
  arrowObject.SetActive(arrow);
  gyroObject.SetActive(gyro);
  steeringObject.SetActive(steering);
}

void ControlModeSwitch::ButtonsControl() {
  CarControllerSettings::Instance().mobileController = MobileControllerType::TouchScreen;
  ShowSwitches(false, true, false);
}

void ControlModeSwitch::TiltControls() {
  CarControllerSettings::Instance().mobileController = MobileControllerType::Gyro;
  ShowSwitches(false, false, true);
}

void ControlModeSwitch::SteeringControl() {
  CarControllerSettings::Instance().mobileController = MobileControllerType::SteeringWheel;
  ShowSwitches(true, false, false);
}

}  // namespace rv::race
