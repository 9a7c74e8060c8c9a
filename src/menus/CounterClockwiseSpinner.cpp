/*
 * Turns its object by a positive z angle, scaled by frame time.
 */
#include "menus/CounterClockwiseSpinner.h"

#include "platform/core/Time.h"

namespace rv::menus {

void CounterClockwiseSpinner::Start() {
  TakeOwnParts();
}

void CounterClockwiseSpinner::Update() {
  Turn(rotateSpeed * Time::DeltaTime());
}

}  // namespace rv::menus
