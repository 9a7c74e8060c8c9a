/*
 * Starts with an empty fill and steps it by `speed` on each Update.
 */
#include "menus/loadingbar.h"

namespace rv::menus {

void loadingbar::Start() {
  TakeOwnParts();
  FilledImage().SetFillAmount(0.0f);
}

void loadingbar::Update() {
  StepFillAndWrap(speed);
}

}  // namespace rv::menus
