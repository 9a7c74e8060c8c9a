#pragma once

#include "platform/core/Component.h"

namespace rv {

/// While an enabled one is in the scene, each frame the renderer first draws a few of the ways its
/// programs are drawn (Renderer::WarmUpStep) into a pixel the frame then draws over, until all are
/// done for the drawable's size and the graphics quality. A driver that compiles a program's machine
/// code at its first draw in a state (Mesa's software rasteriser; a browser's WebGL) then does it
/// here rather than in the first frames of the scene that follows: a loading screen carries one.
class ProgramWarmUp : public Component {
  RV_COMPONENT(ProgramWarmUp)

 public:
  /// How long a frame's share may take, in milliseconds; each frame draws at least one way, so a
  /// slow compile shows as one late frame of the screen, not several.
  float budgetMs = 2.0f;
};

}  // namespace rv
