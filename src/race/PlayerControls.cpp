#include "race/PlayerControls.h"

namespace rv::race {

using progress::DriverAction;

CarInput::Pressed PlayerControls::Car(const progress::ControlBindings& bindings) {
  CarInput::Pressed p;
  // The stick steers the pad; buttons a player bound to the steering steer as the keys do.
  p.left = bindings.KeyHeld(DriverAction::SteerLeft) || bindings.ButtonHeld(DriverAction::SteerLeft);
  p.right = bindings.KeyHeld(DriverAction::SteerRight) || bindings.ButtonHeld(DriverAction::SteerRight);
  p.forward = bindings.KeyHeld(DriverAction::Throttle);
  p.back = bindings.KeyHeld(DriverAction::Reverse);
  p.padForward = bindings.ButtonHeld(DriverAction::Throttle);
  p.padBack = bindings.ButtonHeld(DriverAction::Reverse);
  p.brake = bindings.KeyHeld(DriverAction::Brake) || bindings.ButtonHeld(DriverAction::Brake);
  p.rescue = bindings.KeyWentDown(DriverAction::Rescue);
  p.rescueButton = bindings.ButtonHeld(DriverAction::Rescue);
  return p;
}

CameraCycle::Asked PlayerControls::Camera(const progress::ControlBindings& bindings) {
  return {bindings.KeyWentDown(DriverAction::Camera), bindings.ButtonHeld(DriverAction::Camera)};
}

bool PlayerControls::PauseAsked(const progress::ControlBindings& bindings) {
  return bindings.KeyWentDown(DriverAction::Pause);
}

void PlayerControls::Tune(CarInput& input, const progress::ControlTunings& tunings) {
  // Whole numbers over 100 in float: 15 / 100 is the nearest float to 0.15, the one the input's
  // own 0.15f names, so the defaults change nothing.
  auto fraction = [](int percent) { return static_cast<float>(percent) / 100.0f; };
  input.steeringSensitivity = fraction(tunings.steeringSensitivity);
  input.stickDeadZone = fraction(tunings.stickDeadZone);
  input.stickSensitivity = fraction(tunings.stickSensitivity);
  input.tiltDeadZone = fraction(tunings.tiltDeadZone);
  input.tiltSensitivity = fraction(tunings.tiltSensitivity);
  input.tiltCentre = static_cast<float>(tunings.tiltCalibration);
}

}  // namespace rv::race
