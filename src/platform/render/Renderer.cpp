/*
 * Draws a frame in a fixed order: a slice of warm-up if the world asks for it, the scene, then the
 * interface on top. The warm-up resumes across calls, scene first, with uiWarmNext_ holding the
 * next interface kind to draw. Until Init succeeds, the drawing calls return without touching GL.
 */
#include "platform/render/Renderer.h"

#include <chrono>

#include <epoxy/gl.h>

#include "platform/core/World.h"
#include "platform/render/ProgramWarmUp.h"

namespace rv {

bool Renderer::Init(std::string* error) {
  // The && skips the interface when the scene fails, so error keeps the scene's reason.
  ready_ = scene_.Init(error) && ui_.Init(error);
  uiWarmNext_ = 0;
  return ready_;
}

bool Renderer::WarmUpStep(int width, int height, double budgetMs) {
  if (!ready_ || width <= 0 || height <= 0) {
    return true;
  }
  const auto start = std::chrono::steady_clock::now();
  auto spent = [&start] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  bool drew = false;
  if (!scene_.WarmedUp(width, height)) {
    drew = true;
    // False means the budget ran out with scene steps left; the next call goes on from there.
    if (!scene_.WarmUpStep(width, height, budgetMs)) {
      return false;
    }
  }
  // The interface's programs after the scene's, in what is left of the budget (at least one kind
  // when the scene had nothing left to draw).
  while (uiWarmNext_ < UiRenderer::kWarmUpKinds && (!drew || spent() < budgetMs)) {
    ui_.WarmUp(uiWarmNext_++);
    drew = true;
  }
  return WarmedUp(width, height);
}

bool Renderer::WarmedUp(int width, int height) const {
  // Counts as done while not ready, so a caller that repeats until true does not wait forever.
  return !ready_ || (scene_.WarmedUp(width, height) && uiWarmNext_ >= UiRenderer::kWarmUpKinds);
}

void Renderer::RenderFrame(World& world, int width, int height) {
  if (!ready_ || width <= 0 || height <= 0) {
    return;
  }
  for (const ProgramWarmUp* warmUp : world.FindObjectsOfType<ProgramWarmUp>()) {
    if (warmUp->Enabled()) {
      WarmUpStep(width, height, warmUp->budgetMs);
      break;
    }
  }
  scene_.Render(world, width, height);
  glViewport(0, 0, width, height);
  const auto uiStart = std::chrono::steady_clock::now();
  ui_.Draw(world, width, height);
  uiMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - uiStart).count();
}

void Renderer::Finish() {
  if (ready_) {
    glFinish();
  }
}

}  // namespace rv
