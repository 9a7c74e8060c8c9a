#pragma once

#include <functional>
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv {

class CarController;

/// The player's driving input, on the player's car: turns keys, gamepad and the on-screen controls into
/// the CarController's throttle, brake and steering every frame.
///
/// The keys and gamepad buttons come as one value a frame from `pressed`, which the game sets: it reads
/// the devices through its own table of bindings (the engine knows no key). The gamepad's left stick
/// steers and its triggers drive and reverse. The car controller settings' mobile control type picks
/// the on-screen steering:
///   TouchScreen    the left and right buttons (`leftHeld`, `rightHeld`)
///   Gyro           the tilt sensor (Input::Acceleration().x); with no sensor (a desktop) the mouse's
///                  horizontal position stands in for it, once the mouse has moved
///   SteeringWheel  the on-screen wheel (`wheelAngle`, set by dragging it)
///   Joystick       an on-screen stick (`joystick`: x steers, y drives)
/// In every mode the on-screen accelerate and brake pedals (`accelerateHeld`, `brakeHeld`) work, so
/// the car can always be stopped.
///
/// On/off steering (the keys and the on-screen left and right buttons) eases in: it reaches full
/// lock over `digitalSteerTime` and goes back to the centre, or across it, faster, over
/// `digitalReturnTime`, so a tap is a small correction and a let-go key straightens the wheels at once.
/// Proportional steering (stick, tilt, wheel, on-screen stick) loses a dead zone round the centre and
/// is shaped by `analogueCurve`: fine near the centre, full lock at the end of the travel.
///
/// The player's tunings: `steeringSensitivity` divides the keys' time to full lock and, with the
/// stick's or the tilt's own sensitivity, the proportional steering's curve (Response): above 1 a
/// small movement steers more, below 1 less, and full travel is full lock whatever they are. Tilt is
/// read from `tiltCentre`, the sideways tilt the player holds the device at to drive straight. At
/// their defaults (1, 1, 1, 0) the steering is exactly what it is without them. The rescue
/// key and button and the on-screen rescue button
/// (`rescuePressed`) ask for the car to be put back on the road (CarController::rescueRequested).
/// Disabling this component lets go of everything.
class CarInput : public Component {
  RV_COMPONENT(CarInput)

 public:
  /// The car driven; the CarController on this object (or a parent) when unset.
  Ref<CarController> car;

  /// The driver's keys and buttons in one frame.
  struct Pressed {
    bool left = false;   ///< a steering key
    bool right = false;
    bool forward = false;  ///< a throttle key
    bool back = false;     ///< a reverse key
    bool padForward = false;  ///< a gamepad button that drives (as a full trigger)
    bool padBack = false;     ///< one that reverses
    bool brake = false;
    bool rescue = false;        ///< a rescue key went down this frame
    bool rescueButton = false;  ///< a rescue button is held (each press asks once)
  };
  /// Where they come from, asked once a frame; unset, no key or button drives the car (the stick, the
  /// triggers and the on-screen controls still do).
  std::function<Pressed()> pressed;

  // Set by the on-screen controls of the UI layer.
  bool leftHeld = false;
  bool rightHeld = false;
  bool accelerateHeld = false;
  /// Brakes, then reverses once the car has stopped.
  bool brakeHeld = false;
  /// The on-screen rescue button was pressed; taken (and cleared) at the next frame.
  bool rescuePressed = false;
  /// -1 (full left) to 1 (full right).
  float wheelAngle = 0.0f;
  glm::vec2 joystick{0.0f};

  /// Sideways tilt (in g) that gives full lock; 0.5 is about 30 degrees.
  float tiltForFullLock = 0.5f;
  /// Tilt below this steers nothing.
  float tiltDeadZone = 0.04f;
  /// Gamepad stick travel ignored around the centre.
  float stickDeadZone = 0.15f;
  /// On-screen wheel and stick travel ignored around the centre.
  float screenDeadZone = 0.05f;
  /// Exponent of the proportional steering's response (1 = straight; above 1 gentler near the centre).
  float analogueCurve = 1.5f;
  /// Seconds from the centre to full lock with a steering key held.
  float digitalSteerTime = 0.3f;
  /// Seconds from full lock back to the centre once the key is let go.
  float digitalReturnTime = 0.12f;
  /// The player's tunings (above): every steering control, the gamepad stick, the tilt.
  float steeringSensitivity = 1.0f;
  float stickSensitivity = 1.0f;
  float tiltSensitivity = 1.0f;
  /// Sideways tilt (in g) that steers straight.
  float tiltCentre = 0.0f;

  /// Proportional steering past its dead zone (`travel`, -1 to 1) as the steering it gives: full
  /// travel full lock, in between |travel| to the power `curve` / `sensitivity` (the sensitivity taken
  /// from 1/16 to 4, the power from 1/4 to 8).
  static float Response(float travel, float curve, float sensitivity);

  /// What this component wrote last frame.
  float Throttle() const { return throttle_; }
  float Brake() const { return brake_; }
  float Steer() const { return steer_; }

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  CarController* Target();
  /// The on-screen control's steering, and whether it is an on/off one.
  float ScreenSteer(bool& onOff);
  float EaseDigital(float wanted, float dt) const;

  float throttle_ = 0.0f;
  float brake_ = 0.0f;
  float steer_ = 0.0f;
  glm::vec2 mouseAtStart_{0.0f};
  bool mouseMoved_ = false;
  bool rescueButtonWasDown_ = false;
};

}  // namespace rv
