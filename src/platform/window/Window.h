#pragma once

#include <string>

struct SDL_Window;

namespace rv {

class InputState;

/// The desktop window and its OpenGL ES 3.0 context: it owns the SDL video subsystem, turns SDL's
/// events into the engine's input and shows each finished frame. Knows nothing of what is drawn.
///
/// With `offscreen` it runs on SDL's offscreen video driver, which needs no display server: the
/// context draws into a buffer of the window's size that only glReadPixels sees. Headless runs and
/// tests take their screenshots that way.
class Window {
 public:
  struct Settings {
    std::string title = "Rushvale";
    /// Size in screen points; the drawable may have more pixels on a high-density display.
    int width = 1280;
    int height = 720;
    /// Desktop fullscreen (the display's own mode, no mode switch).
    bool fullscreen = false;
    /// SDL's offscreen video driver: no display needed, nothing shown.
    bool offscreen = false;
    /// Waits for the display's refresh at every swap (where the display can).
    bool vsync = true;
    bool resizable = true;
  };

  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Opens the window and makes its context current. Returns an empty string when it is open, else
  /// why it could not be (no video driver, no ES 3.0 context); the window is then left closed.
  std::string Open(const Settings& settings);
  bool IsOpen() const { return context_ != nullptr; }
  bool IsOffscreen() const { return offscreen_; }

  /// Hands the events queued since the last call to `input`; false once the player closed the window.
  bool PollEvents(InputState& input);
  void SetTitle(const std::string& title);

  /// Shows the frame drawn since the last swap.
  void SwapBuffers();
  /// The size of the default framebuffer in pixels (what the renderer draws into).
  void DrawableSize(int& width, int& height) const;
  /// Switches between desktop fullscreen and the windowed size; false when the display refused.
  bool SetFullscreen(bool fullscreen);
  bool Fullscreen() const { return fullscreen_; }
  /// Turns waiting for the display's refresh on or off; false when the display cannot do it
  /// (always false offscreen, where there is no refresh to wait for).
  bool SetVsync(bool vsync);
  /// Resizes the window (in screen points). Offscreen, the drawing buffer is made anew at that size.
  void SetSize(int width, int height);
  /// Clears to the given colour and shows the frame; for a loop that draws nothing else.
  void Present(float r, float g, float b);

  /// True when a display server is reachable (DISPLAY or WAYLAND_DISPLAY set).
  static bool DisplayAvailable();

 private:
  void Close();
  void OpenGamepad(int deviceIndex);
  static void ReleaseGamepad(InputState& input);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  void* gamepad_ = nullptr;  // SDL_GameController, the first one plugged in
  bool gamepadStarted_ = false;
  bool videoStarted_ = false;
  bool offscreen_ = false;
  // What makes the app focused: the window has the keyboard's focus and is not hidden or minimised.
  bool hasFocus_ = true;
  bool shown_ = true;
  bool fullscreen_ = false;
  bool sizePending_ = false;
  unsigned windowFlags_ = 0;
  std::string title_;
};

}  // namespace rv
