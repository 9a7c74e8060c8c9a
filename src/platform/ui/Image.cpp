/*
 * Guards an image's fill share.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace rv {

void Image::SetFillAmount(float amount) {
  // std::clamp would hand a NaN straight through, so it is caught first.
  if (std::isnan(amount)) {
    Log::Error("Image on '" + gameObject().Name() + "': the fill amount must be a number");
    return;
  }
  fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace rv
