/*
 * Turns the on-screen controls' operations into fields of the CarInput that Racing finds. The car
 * is looked up on each call and no state is kept here; with no car found, a call does nothing. A
 * held flag stays set until its release operation or ReleaseAll, which also runs when this
 * component is disabled.
 */
#include "platform/physics/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/CarInput.h"

namespace rv {

// Operations are registered under these strings, so renaming a method does not change the name
// callers use.
void TouchControls::DescribeOperations(Ops<TouchControls>& ops) {
  ops.Add("PressAccelerate", &TouchControls::PressAccelerate);
  ops.Add("ReleaseAccelerate", &TouchControls::ReleaseAccelerate);
  ops.Add("PressBrake", &TouchControls::PressBrake);
  ops.Add("ReleaseBrake", &TouchControls::ReleaseBrake);
  ops.Add("PressLeft", &TouchControls::PressLeft);
  ops.Add("ReleaseLeft", &TouchControls::ReleaseLeft);
  ops.Add("PressRight", &TouchControls::PressRight);
  ops.Add("ReleaseRight", &TouchControls::ReleaseRight);
  ops.Add("PressRescue", &TouchControls::PressRescue);
  ops.Add("SetWheel", &TouchControls::SetWheel);
  ops.Add("ReleaseAll", &TouchControls::ReleaseAll);
}

CarInput* TouchControls::Racing() {
  return FindObjectOfType<CarInput>();
}

void TouchControls::PressAccelerate() {
  if (CarInput* in = Racing()) {
    in->accelerateHeld = true;
  }
}
void TouchControls::ReleaseAccelerate() {
  if (CarInput* in = Racing()) {
    in->accelerateHeld = false;
  }
}
void TouchControls::PressRescue() {
  if (CarInput* in = Racing()) {
    // A request rather than a held state: nothing in this class sets it back to false.
    in->rescuePressed = true;
  }
}
void TouchControls::PressBrake() {
  if (CarInput* in = Racing()) {
    in->brakeHeld = true;
  }
}
void TouchControls::ReleaseBrake() {
  if (CarInput* in = Racing()) {
    in->brakeHeld = false;
  }
}
void TouchControls::PressLeft() {
  if (CarInput* in = Racing()) {
    in->leftHeld = true;
  }
}
void TouchControls::ReleaseLeft() {
  if (CarInput* in = Racing()) {
    in->leftHeld = false;
  }
}
void TouchControls::PressRight() {
  if (CarInput* in = Racing()) {
    in->rightHeld = true;
  }
}
void TouchControls::ReleaseRight() {
  if (CarInput* in = Racing()) {
    in->rightHeld = false;
  }
}

void TouchControls::SetWheel(float angle) {
  if (CarInput* in = Racing()) {
    // The finite test comes first because clamp would let a NaN through. An angle of 1.7 becomes
    // 1, and a NaN or an infinity centres the wheel.
    in->wheelAngle = std::isfinite(angle) ? std::clamp(angle, -1.0f, 1.0f) : 0.0f;
  }
}

// Centres the wheel too, but leaves a rescue already asked for standing.
void TouchControls::ReleaseAll() {
  if (CarInput* in = Racing()) {
    in->accelerateHeld = in->brakeHeld = in->leftHeld = in->rightHeld = false;
    in->wheelAngle = 0.0f;
  }
}

}  // namespace rv
