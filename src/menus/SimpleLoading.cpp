/*
 * Turns by `rotateSpeed` times the frame time on each Update, sign reversed.
 */
#include "menus/SimpleLoading.h"

#include "platform/core/Time.h"

namespace rv::menus {

void SimpleLoading::Start() {
  TakeOwnParts();
}

void SimpleLoading::Update() {
  Turn(-rotateSpeed * Time::DeltaTime());
}

}  // namespace rv::menus
