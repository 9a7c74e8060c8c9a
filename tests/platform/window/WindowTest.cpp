/*
 * Opens real offscreen windows through SDL and checks the OpenGL ES context, the buffer size,
 * resizing, refused calls and clean-up. Sizes are checked twice, by what the window reports and by
 * reading back a pixel in the far corner. Open reports failure as a non-empty error text, and the
 * tests assert on it before making GL calls, which need a current context.
 */
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/Input.h"
#include "platform/window/Window.h"

namespace rv {
namespace {

Window::Settings Offscreen(int width, int height) {
  Window::Settings s;
  s.width = width;
  s.height = height;
  s.offscreen = true;
  s.vsync = false;
  return s;
}

/// The colour at a pixel after clearing the whole drawable to red: black where the buffer ends.
std::array<std::uint8_t, 4> RedClearedPixel(int x, int y) {
  // A scissor box left enabled would limit glClear to its area and leave the far corner uncleared.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  std::array<std::uint8_t, 4> px{};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

TEST(WindowTest, OffscreenOpensAnEsThreeContextOfTheAskedSize) {
  Window window;
  const std::string error = window.Open(Offscreen(200, 100));
  ASSERT_TRUE(error.empty()) << "no OpenGL ES 3.0 context offscreen: " << error;
  EXPECT_TRUE(window.IsOpen());
  EXPECT_TRUE(window.IsOffscreen());
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
  EXPECT_FALSE(epoxy_is_desktop_gl());
  // epoxy encodes the version as ten times major plus minor, so 30 is 3.0.
  EXPECT_GE(epoxy_gl_version(), 30);
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_GE(depthBits, 16);
  int w = 0;
  int h = 0;
  window.DrawableSize(w, h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  // Pixels count from 0, so (199, 99) is the last one of a 200 by 100 buffer.
  EXPECT_EQ(RedClearedPixel(199, 99)[0], 255);
  // Offscreen there is no refresh to wait for, and no display to fill.
  EXPECT_FALSE(window.SetVsync(true));
  EXPECT_TRUE(window.SetVsync(false));
  EXPECT_FALSE(window.SetFullscreen(true));
  window.SwapBuffers();
  // GL keeps an error until it is read, so this also covers the GL calls made earlier in the test.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(WindowTest, OffscreenResizeGivesABufferOfTheNewSizeAndTellsTheInput) {
  Window window;
  ASSERT_TRUE(window.Open(Offscreen(64, 48)).empty());
  window.SetSize(300, 200);
  int w = 0;
  int h = 0;
  window.DrawableSize(w, h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  // The far corner exists in the buffer itself, not only in the reported size.
  EXPECT_EQ(RedClearedPixel(299, 199)[0], 255);
  // This input is made after the resize, so it can learn the new size only through PollEvents.
  InputState input;
  EXPECT_TRUE(window.PollEvents(input));
  EXPECT_EQ(input.ScreenWidth(), 300);
  EXPECT_EQ(input.ScreenHeight(), 200);
}

TEST(WindowTest, OpenRefusesNonsenseAndASecondOpen) {
  Window bad;
  EXPECT_FALSE(bad.Open(Offscreen(0, 100)).empty());
  EXPECT_FALSE(bad.IsOpen());
  Window window;
  ASSERT_TRUE(window.Open(Offscreen(32, 32)).empty());
  // The refused second Open must leave the first window open.
  EXPECT_FALSE(window.Open(Offscreen(32, 32)).empty());
  EXPECT_TRUE(window.IsOpen());
}

TEST(WindowTest, ForcingOffscreenLeavesTheDriverHintAsItWas) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  // Copied into a string because SDL may free the hint's text when the hint changes.
  const std::string before = hint != nullptr ? hint : "";
  {
    // The inner block destroys the window before the hint and the video subsystem are looked at
    // again.
    Window window;
    ASSERT_TRUE(window.Open(Offscreen(32, 32)).empty());
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
  }
  hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  EXPECT_EQ(hint != nullptr ? hint : "", before);
  // Hints are global to the process, so a leftover "dummy" would reach the tests that run later.
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  // Closed, the window gives the video subsystem back.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(WindowTest, PresentWithoutAWindowDoesNothing) {
  Window window;
  window.Present(1.0f, 0.0f, 0.0f);
  window.SwapBuffers();
  // Starting at -1 shows that DrawableSize writes zeros itself and does not just leave its
  // arguments alone.
  int w = -1;
  int h = -1;
  window.DrawableSize(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_FALSE(window.SetVsync(true));
}

}  // namespace
}  // namespace rv
