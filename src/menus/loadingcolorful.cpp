#include "menus/loadingcolorful.h"

#include "platform/core/Time.h"

namespace rv::menus {

void loadingcolorful::Start() {
  TakeOwnParts();
  FilledImage().SetFillAmount(0.0f);
}

void loadingcolorful::Update() {
  Image& image = FilledImage();
  // The image stops a fill at exactly 1, which is what makes the bar start over.
  if (image.FillAmount() == 1.0f) {
    image.SetFillAmount(0.0f);
  } else {
    image.SetFillAmount(image.FillAmount() + speed * Time::DeltaTime());
  }
}

}  // namespace rv::menus
