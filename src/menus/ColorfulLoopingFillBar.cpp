#include "menus/ColorfulLoopingFillBar.h"

namespace rv::menus {

void ColorfulLoopingFillBar::Start() {
  TakeOwnParts();
  FilledImage().SetFillAmount(0.0f);
}

void ColorfulLoopingFillBar::Update() {
  StepFillAndWrap(speed);
}

}  // namespace rv::menus
