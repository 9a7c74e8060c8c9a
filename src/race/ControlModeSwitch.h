#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::race {

/// The race screen's control-mode switch: one button is shown at a time, named after the next mode
/// in the cycle touch buttons -> tilt -> steering wheel -> touch buttons, and pressing it writes that
/// mode into the car controller's settings. It also releases game time when the race starts, so it
/// must start after the race clock, which freezes it.
class ControlModeSwitch : public Component {
  RV_COMPONENT_NAMED(ControlModeSwitch, "SetControls")

 public:
  static void DescribeOperations(Ops<ControlModeSwitch>& ops);
  static void DescribeRequired(Required<ControlModeSwitch>& required);

  /// Switch button offered for the steering-wheel mode.
  Ref<GameObject> SteeringControls;
  /// Switch button offered for the tilt mode.
  Ref<GameObject> GyroControls;
  /// Switch button offered for the touch-button mode.
  Ref<GameObject> ArrowControls;

  void ButtonsControl();
  void TiltControls();
  void SteeringControl();

 protected:
  void Start() override;

 private:
  void ShowSwitches(bool arrow, bool gyro, bool steering);

  // A start-up retried after a scene fault must not release time again: by then the player may have
  // paused.
  bool timeReleased_ = false;
};

}  // namespace rv::race
