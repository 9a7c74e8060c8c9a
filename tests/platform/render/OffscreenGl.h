#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rv::test {

/// An OpenGL ES 3.0 context of the test program's own, on a hidden window of SDL's offscreen video
/// driver (Mesa's software rasteriser here, no display needed). Made on first use and kept until the
/// program ends; tests draw into a RenderTarget of whatever size they need.
class OffscreenGl {
 public:
  /// The context, made current; nullptr with the reason in `error` when none can be made.
  static OffscreenGl* Get(std::string* error) {
    static std::string failure;
    static std::unique_ptr<OffscreenGl> gl = Create(&failure);
    if (gl == nullptr) {
      *error = failure;
      return nullptr;
    }
    SDL_GL_MakeCurrent(gl->window_, gl->context_);
    return gl.get();
  }

  /// Leaves no context current, as a test that did not ask for one expects to find it.
  static void Release() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GL_GetCurrentContext() != nullptr) {
      SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    }
  }

  OffscreenGl(const OffscreenGl&) = delete;
  OffscreenGl& operator=(const OffscreenGl&) = delete;
  ~OffscreenGl() {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

 private:
  OffscreenGl() = default;

  static std::unique_ptr<OffscreenGl> Create(std::string* error) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = std::string("SDL's offscreen video driver does not start: ") + SDL_GetError();
      return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    std::unique_ptr<OffscreenGl> gl(new OffscreenGl());
    gl->window_ = SDL_CreateWindow("test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (gl->window_ == nullptr) {
      *error = std::string("no hidden OpenGL window: ") + SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return nullptr;
    }
    gl->context_ = SDL_GL_CreateContext(gl->window_);
    if (gl->context_ == nullptr) {
      *error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
      SDL_DestroyWindow(gl->window_);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return nullptr;
    }
    return gl;
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

struct Rgba {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 0;
  bool operator==(const Rgba&) const = default;
};

/// What a RenderTarget held when it was read: pixel (0, 0) is the bottom left, as in GL and in the
/// interface's own coordinates.
class Pixels {
 public:
  Pixels(int width, int height, std::vector<std::uint8_t> rgba)
      : width_(width), height_(height), rgba_(std::move(rgba)) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgba At(int x, int y) const {
    const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  /// Pixel counts and bounds of what `match` accepts, over the whole image.
  struct Region {
    int count = 0;
    int x0 = 0;  // inclusive
    int y0 = 0;
    int x1 = 0;  // exclusive
    int y1 = 0;
  };
  template <class Match>
  Region Find(Match match) const {
    Region r{0, width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (match(At(x, y))) {
          ++r.count;
          r.x0 = std::min(r.x0, x);
          r.y0 = std::min(r.y0, y);
          r.x1 = std::max(r.x1, x + 1);
          r.y1 = std::max(r.y1, y + 1);
        }
      }
    }
    return r;
  }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> rgba_;
};

/// A framebuffer of its own (RGBA8 colour, depth and stencil) on the current context, bound while it
/// lives.
class RenderTarget {
 public:
  RenderTarget(int width, int height) : width_(width), height_(height) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(2, rbo_);
    glBindRenderbuffer(GL_RENDERBUFFER, rbo_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, rbo_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rbo_[1]);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, width, height);
  }
  ~RenderTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(2, rbo_);
  }
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  bool Complete() const { return complete_; }
  void Clear(float r, float g, float b, float a = 1.0f) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  Pixels Read() const {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return Pixels(width_, height_, std::move(rgba));
  }

 private:
  int width_;
  int height_;
  GLuint fbo_ = 0;
  GLuint rbo_[2] = {0, 0};
  bool complete_ = false;
};

}  // namespace rv::test
