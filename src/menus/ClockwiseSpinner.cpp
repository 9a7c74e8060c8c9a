/*
 * Turns its object by a negative z angle scaled by frame time.
 */
#include "menus/ClockwiseSpinner.h"

#include "platform/core/Time.h"

namespace rv::menus {

void ClockwiseSpinner::Start() {
  TakeOwnParts();
}

void ClockwiseSpinner::Update() {
  Turn(-rotateSpeed * Time::DeltaTime());
}

}  // namespace rv::menus
