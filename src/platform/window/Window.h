#pragma once

#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace rv {

class InputState;

/// The desktop window: it owns the SDL video subsystem, turns SDL's events into the engine's input
/// and shows each finished frame. Knows nothing of what is drawn.
class Window {
 public:
  struct Settings {
    std::string title = "Rushvale";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
  };

  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Returns an empty string when the window is open, else why it could not be.
  std::string Open(const Settings& settings);
  /// Hands the events queued since the last call to `input`; false once the player closed the window.
  bool PollEvents(InputState& input);
  void SetTitle(const std::string& title);
  /// Clears to the given colour and shows the frame (the renderer draws in between once it exists).
  void Present(float r, float g, float b);

  /// True when a display server is reachable (DISPLAY or WAYLAND_DISPLAY set).
  static bool DisplayAvailable();

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool videoStarted_ = false;
};

}  // namespace rv
