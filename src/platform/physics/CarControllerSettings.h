#pragma once

namespace rv {

/// How the player steers on a touch screen; the car controller's input reads it every frame.
enum class MobileControllerType { TouchScreen = 0, Gyro = 1, SteeringWheel = 2, Joystick = 3 };

/// The car controller's settings that outlive a race: the next race starts with the control type
/// chosen last. Process-wide and main-thread only; nothing saves it.
class CarControllerSettings {
 public:
  static CarControllerSettings& Instance();

  MobileControllerType mobileController = MobileControllerType::TouchScreen;
};

}  // namespace rv
