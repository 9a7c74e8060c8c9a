#include "platform/physics/CarInput.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/physics/CarController.h"
#include "platform/physics/CarControllerSettings.h"

namespace rv {
namespace {

float Clamped(float v) {
  return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

/// Travel past the dead zone, rescaled so that the edge of the zone is 0 and full travel is 1.
float PastDeadZone(float v, float deadZone, float full) {
  if (!std::isfinite(v) || std::abs(v) <= deadZone) {
    return 0.0f;
  }
  float span = std::max(full - deadZone, 1e-3f);
  return std::clamp((std::abs(v) - deadZone) / span, 0.0f, 1.0f) * (v < 0.0f ? -1.0f : 1.0f);
}

float Axis(GamepadAxis axis) {
  return Input::GetGamepadAxis(axis);
}

float Towards(float from, float to, float step) {
  return from + std::clamp(to - from, -step, step);
}

/// A tuning as the steering takes it: a broken one counts as none.
float Tuning(float sensitivity) {
  return std::isfinite(sensitivity) && sensitivity > 0.0f ? sensitivity : 1.0f;
}

}  // namespace

float CarInput::Response(float travel, float curve, float sensitivity) {
  // Full travel stays full travel; in between, small movements steer less than in proportion (more,
  // for a player who turned the sensitivity up). The curve is the game's, the sensitivity the
  // player's: both stay within what still feels like steering, and at a sensitivity of 1 the power
  // is the curve to the bit.
  const float shape = std::isfinite(curve) ? std::clamp(curve, 1.0f, 4.0f) : 1.0f;
  const float exponent = std::clamp(shape / std::clamp(Tuning(sensitivity), 0.0625f, 4.0f), 0.25f, 8.0f);
  return std::copysign(std::pow(std::abs(travel), exponent), travel);
}

CarController* CarInput::Target() {
  if (!car) {
    car = GetComponentInParent<CarController>();
  }
  return car.Get();
}

void CarInput::Start() {
  mouseAtStart_ = Input::MousePosition();
}

float CarInput::EaseDigital(float wanted, float dt) const {
  // A keener steering reaches full lock sooner; the way back stays as quick as it is.
  const float steerTime = digitalSteerTime / Tuning(steeringSensitivity);
  const float out = steerTime > 0.0f ? dt / steerTime : 2.0f;
  const float back = digitalReturnTime > 0.0f ? dt / digitalReturnTime : 2.0f;
  // Going back towards the centre (let go, or the other key pressed) is quick; the way out is eased.
  if (steer_ != 0.0f && (wanted == 0.0f || (wanted > 0.0f) != (steer_ > 0.0f))) {
    const float centred = Towards(steer_, 0.0f, back);
    return centred == 0.0f ? Towards(0.0f, wanted, out * 0.5f) : centred;
  }
  if (std::abs(wanted) < std::abs(steer_)) {
    return Towards(steer_, wanted, back);
  }
  return Towards(steer_, wanted, out);
}

float CarInput::ScreenSteer(bool& onOff) {
  onOff = false;
  switch (CarControllerSettings::Instance().mobileController) {
    case MobileControllerType::TouchScreen:
      onOff = true;
      return (rightHeld ? 1.0f : 0.0f) - (leftHeld ? 1.0f : 0.0f);
    case MobileControllerType::Gyro: {
      const glm::vec3 tilt = Input::Acceleration();
      if (tilt != glm::vec3(0.0f, 0.0f, -1.0f)) {
        const float sideways = tilt.x - (std::isfinite(tiltCentre) ? tiltCentre : 0.0f);
        return Response(PastDeadZone(sideways, tiltDeadZone, tiltForFullLock), analogueCurve,
                        Tuning(steeringSensitivity) * Tuning(tiltSensitivity));
      }
      // No sensor has ever reported (a desktop): the mouse stands in for the tilt, but only once it
      // has moved; an untouched pointer resting in a corner must not steer the car into a wall.
      const glm::vec2 mouse = Input::MousePosition();
      mouseMoved_ = mouseMoved_ || mouse != mouseAtStart_;
      if (!mouseMoved_) {
        return 0.0f;
      }
      const float half = std::max(static_cast<float>(Input::State().ScreenWidth()) * 0.5f, 1.0f);
      return Response(PastDeadZone((mouse.x - half) / half, screenDeadZone, 1.0f), analogueCurve,
                      steeringSensitivity);
    }
    case MobileControllerType::SteeringWheel:
      return Response(PastDeadZone(Clamped(wheelAngle), screenDeadZone, 1.0f), analogueCurve,
                      steeringSensitivity);
    case MobileControllerType::Joystick:
      return Response(PastDeadZone(Clamped(joystick.x), screenDeadZone, 1.0f), analogueCurve,
                      steeringSensitivity);
  }
  return 0.0f;
}

void CarInput::Update() {
  CarController* target = Target();
  if (target == nullptr) {
    return;
  }
  const Pressed keys = pressed ? pressed() : Pressed{};
  const bool up = keys.forward;
  const bool down = keys.back;
  const bool left = keys.left;
  const bool right = keys.right;

  const float stick = PastDeadZone(Axis(GamepadAxis::LeftX), stickDeadZone, 1.0f);
  const float padForward = std::max(Clamped(Axis(GamepadAxis::TriggerRight)), keys.padForward ? 1.0f : 0.0f);
  const float padBack = std::max(Clamped(Axis(GamepadAxis::TriggerLeft)), keys.padBack ? 1.0f : 0.0f);

  float pedals = (accelerateHeld ? 1.0f : 0.0f) - (brakeHeld ? 1.0f : 0.0f);
  if (CarControllerSettings::Instance().mobileController == MobileControllerType::Joystick) {
    pedals += Clamped(joystick.y);
  }

  // Steering: the keys win, then the stick, then the on-screen control of the chosen mode.
  if (left || right) {
    steer_ = EaseDigital((right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f), Time::DeltaTime());
  } else if (stick != 0.0f) {
    steer_ = Response(stick, analogueCurve, Tuning(steeringSensitivity) * Tuning(stickSensitivity));
  } else {
    bool onOff = false;
    const float screen = ScreenSteer(onOff);
    // A let-go key or button comes back to the centre at the eased rate, not in one frame.
    steer_ = onOff || screen == 0.0f ? EaseDigital(screen, Time::DeltaTime()) : screen;
  }
  const float drive = (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f);
  throttle_ = std::clamp(drive + std::max(padForward, 0.0f) - std::max(padBack, 0.0f) + pedals, -1.0f, 1.0f);
  brake_ = keys.brake ? 1.0f : 0.0f;

  target->throttle = throttle_;
  target->brake = brake_;
  target->steer = steer_;

  // Asked once per press: a held button must not put the car back again and again.
  const bool padRescue = keys.rescueButton;
  if (keys.rescue || (padRescue && !rescueButtonWasDown_) || rescuePressed) {
    target->rescueRequested = true;
  }
  rescueButtonWasDown_ = padRescue;
  rescuePressed = false;
}

void CarInput::OnDisable() {
  // Let go of everything, so that a car whose controls are switched off does not drive on by itself.
  throttle_ = brake_ = steer_ = 0.0f;
  rescuePressed = false;
  if (CarController* target = car.Get()) {
    target->throttle = 0.0f;
    target->brake = 0.0f;
    target->steer = 0.0f;
  }
}

}  // namespace rv
