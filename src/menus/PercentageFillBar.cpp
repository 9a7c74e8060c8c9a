/*
 * Fills the image by `speed` times the frame time, then derives both texts from the new fill. Both
 * text fields must be set, or Update throws before it changes anything.
 */
#include "menus/PercentageFillBar.h"

#include <stdexcept>
#include <string>

#include "platform/core/Time.h"

namespace rv::menus {

void PercentageFillBar::Start() {
  TakeOwnParts();
  FilledImage().SetFillAmount(0.0f);
}

void PercentageFillBar::Update() {
  Image& image = FilledImage();
  Text* percent = text.Get();
  Text* status = textNormal.Get();
  if (percent == nullptr || status == nullptr) {
    throw std::runtime_error(percent == nullptr ? "loadingtext has no text"
                                                : "loadingtext has no textNormal");
  }
  // The frame that finds the bar full only empties it; the status word keeps its last value.
  if (image.FillAmount() == 1.0f) {
    image.SetFillAmount(0.0f);
    percent->text = "0%";
    return;
  }
  image.SetFillAmount(image.FillAmount() + speed * Time::DeltaTime());
  // The cast drops the fraction: a fill of 0.675 gives 67 and "Downloading...". At 0 no branch
  // matches, so the status word stays.
  const int p = static_cast<int>(image.FillAmount() * 100.0f);
  if (p >= 1 && p <= 33) {
    status->text = "Loading...";
  } else if (p >= 34 && p <= 67) {
    status->text = "Downloading...";
  } else if (p >= 68 && p <= 100) {
    status->text = "Please wait...";
  }
  percent->text = std::to_string(p) + "%";
}

}  // namespace rv::menus
