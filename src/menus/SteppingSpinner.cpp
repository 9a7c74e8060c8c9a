/*
 * Adds up steps in `currentvalue` and sets the angle from the whole part: 2.7 gives -144 degrees.
 */
#include "menus/SteppingSpinner.h"

#include <cmath>

#include "platform/core/Time.h"

namespace rv::menus {

void SteppingSpinner::Start() {
  TakeOwnParts();
}

void SteppingSpinner::Update() {
  currentvalue += rotateSpeed * Time::DeltaTime();
  transform().SetEulerAngles({0.0f, 0.0f, -kStepDegrees * std::floor(currentvalue)});
}

}  // namespace rv::menus
