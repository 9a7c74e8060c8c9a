#pragma once

#include <cstddef>
#include <string>

#include "platform/render/GraphicsQuality.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiRenderer.h"

namespace rv {

class World;

/// One frame of drawing on the current OpenGL ES 3.0 context: the 3D scene through every camera,
/// then the interface on top. The window swaps the buffers afterwards (a screenshot reads the
/// pixels before that).
///
/// Create and Init it once the window's context is current, and destroy it before the window.
class Renderer {
 public:
  Renderer() = default;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Builds both halves' shaders; false (and why, in `error`) when either does not build or no
  /// context is current.
  bool Init(std::string* error);
  bool Ready() const { return ready_; }

  /// Draws `world` into a drawable of `width` x `height` pixels; does nothing before a good Init.
  /// With an enabled ProgramWarmUp in the world, a share of the warm-up is drawn first.
  void RenderFrame(World& world, int width, int height);

  /// Draws the next of the ways the 3D view's programs are drawn, for as long as `budgetMs` lasts
  /// (at least one), and once those are done the interface's (SceneRenderer::WarmUpStep,
  /// UiRenderer::WarmUp), on the drawable bound now, before a frame. True once all are done for this
  /// size and quality.
  bool WarmUpStep(int width, int height, double budgetMs);
  /// Whether the warm-up is done for this size and quality.
  bool WarmedUp(int width, int height) const;

  /// What the 3D view draws from the next frame on (see SceneRenderer::SetQuality); the interface
  /// is drawn at full size whatever it says.
  void SetQuality(const GraphicsQuality& quality) { scene_.SetQuality(quality); }
  const GraphicsQuality& Quality() const { return scene_.Quality(); }

  /// What the last frame's scene cost (the interface is not counted).
  const RenderStats& Stats() const { return scene_.Stats(); }
  /// Milliseconds the last frame's interface took to hand to GL (its CPU side: layout, text, quads).
  double UiMilliseconds() const { return uiMs_; }
  /// Waits until GL has drawn everything asked of it. Only for measuring: a software rasteriser
  /// otherwise queues frames and pays for several at once, which makes single frames meaningless.
  void Finish();
  SceneRenderer& scene() { return scene_; }
  UiRenderer& ui() { return ui_; }

 private:
  SceneRenderer scene_;
  UiRenderer ui_;
  bool ready_ = false;
  std::size_t uiWarmNext_ = 0;
  double uiMs_ = 0.0;
};

}  // namespace rv
