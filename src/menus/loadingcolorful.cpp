/*
 * Clears the fill at Start; each Update then steps it by `speed`.
 */
#include "menus/loadingcolorful.h"

namespace rv::menus {

void loadingcolorful::Start() {
  TakeOwnParts();
  FilledImage().SetFillAmount(0.0f);
}

void loadingcolorful::Update() {
  StepFillAndWrap(speed);
}

}  // namespace rv::menus
