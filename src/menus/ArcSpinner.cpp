#include "menus/ArcSpinner.h"

#include "platform/core/Time.h"

namespace rv::menus {

void ArcSpinner::Start() {
  TakeOwnParts();
  up = true;
}

void ArcSpinner::Update() {
  Image& image = FilledImage();
  const float dt = Time::DeltaTime();
  Turn(rotateSpeed * dt);
  // The arc steps per frame, not per second; a frame in which game time stood still is no step, so
  // the arc freezes with the spin.
  if (dt <= 0.0f) {
    return;
  }
  const float f = image.FillAmount();
  if (up) {
    if (f < kLongest) {
      image.SetFillAmount(f + openSpeed);
    } else {
      up = false;
    }
  } else {
    if (f >= kShortest) {
      image.SetFillAmount(f - closeSpeed);
    } else {
      up = true;
    }
  }
}

}  // namespace rv::menus
