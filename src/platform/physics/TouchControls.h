#pragma once

#include <string>

#include "platform/core/Component.h"

namespace rv {

class CarInput;

/// The on-screen driving controls of the racing car: the buttons and the wheel of the controls
/// canvas call these operations when pressed, released or dragged, and they reach the CarInput of
/// the player's car that is racing now (the first active one). Scripts call them the same way.
class TouchControls : public Component {
  RV_COMPONENT(TouchControls)

 public:
  static void DescribeOperations(Ops<TouchControls>& ops);

  void PressAccelerate();
  void ReleaseAccelerate();
  void PressBrake();
  void ReleaseBrake();
  void PressLeft();
  void ReleaseLeft();
  void PressRight();
  void ReleaseRight();
  /// The rescue button: the racing car asks to be put back on the road.
  void PressRescue();
  /// The on-screen wheel's angle, -1 (full left) to 1 (full right).
  void SetWheel(float angle);
  /// Lets go of everything (the controls were hidden while a finger was still down).
  void ReleaseAll();

 protected:
  void OnDisable() override { ReleaseAll(); }

 private:
  static CarInput* Racing();
};

}  // namespace rv
