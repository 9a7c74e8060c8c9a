/*
 * Draws each frame as scene first and interface second, once Init has succeeded, and times the
 * interface part.
 */
#include "platform/render/Renderer.h"

#include <chrono>

#include <epoxy/gl.h>

namespace rv {

bool Renderer::Init(std::string* error) {
  // The interface half is not initialised when the scene half fails, so `error` keeps the scene's
  // reason.
  ready_ = scene_.Init(error) && ui_.Init(error);
  return ready_;
}

void Renderer::RenderFrame(World& world, int width, int height) {
  if (!ready_ || width <= 0 || height <= 0) {
    return;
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
