/*
 * Empties the fill at Start, then steps it by `speed` on each Update.
 */
#include "menus/LoopingFillBar.h"

namespace rv::menus {

void LoopingFillBar::Start() {
  TakeOwnParts();
  FilledImage().SetFillAmount(0.0f);
}

void LoopingFillBar::Update() {
  StepFillAndWrap(speed);
}

}  // namespace rv::menus
