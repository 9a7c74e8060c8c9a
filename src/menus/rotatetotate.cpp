/*
 * Turns by `rotateSpeed` times the frame time on each Update, sign unchanged.
 */
#include "menus/rotatetotate.h"

#include "platform/core/Time.h"

namespace rv::menus {

void rotatetotate::Start() {
  TakeOwnParts();
}

void rotatetotate::Update() {
  Turn(rotateSpeed * Time::DeltaTime());
}

}  // namespace rv::menus
