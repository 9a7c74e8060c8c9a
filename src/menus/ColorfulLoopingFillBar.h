#pragma once

#include "menus/LoopingFillBar.h"

namespace rv::menus {

/// The looping fill bar under the name scenes with coloured artwork use. It adds nothing to
/// LoopingFillBar, so the two bars cannot drift apart.
class ColorfulLoopingFillBar : public LoopingFillBar {
  RV_COMPONENT_NAMED(ColorfulLoopingFillBar, "loadingcolorful")
};

}  // namespace rv::menus
