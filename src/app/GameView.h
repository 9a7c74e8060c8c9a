#pragma once

#include <memory>
#include <string>

#include "app/DisplaySettings.h"
#include "platform/core/Ref.h"

namespace rv {
class Engine;
class Renderer;
class Text;
class Window;
}  // namespace rv

namespace rv::app {

/// What the player sees: the window (or, headless, an offscreen surface of the same kind), the
/// renderer drawing the running scene into it, and the player's display keys: F11 full screen, F3
/// the frame counter, F12 a screenshot. Display changes are remembered in the settings file.
class GameView {
 public:
  struct Config {
    DisplaySettings display;
    /// SDL's offscreen video driver: no display needed, nothing shown (headless runs, CI).
    bool offscreen = false;
    /// Where the screenshots folder lives; "" puts screenshots in the current folder.
    std::string dataDir;
    /// Where settings.json lives (made when first written); "" remembers nothing.
    std::string settingsDir;
  };

  GameView();
  ~GameView();
  GameView(const GameView&) = delete;
  GameView& operator=(const GameView&) = delete;

  /// Opens the window and the renderer; "" when both are ready, else why not.
  std::string Open(const Config& config, Engine& engine);
  /// The player's display keys of the frame just run (F11, F3, F12).
  void HandleKeys();
  /// Draws the engine's scene as it stands now; with `show`, the frame then goes to the screen.
  void Draw(bool show = true);
  /// Draws the scene and writes it to `path` as a PNG (folders made as needed); "" or why not.
  std::string Screenshot(const std::string& path);

  Window& window() { return *window_; }
  Renderer& renderer() { return *renderer_; }
  const DisplaySettings& display() const { return config_.display; }
  void SetFullscreen(bool fullscreen);
  void SetShowFps(bool show);

 private:
  void Remember();
  void UpdateFpsCounter();

  Config config_;
  Engine* engine_ = nullptr;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  Ref<Text> fpsText_;
  double fpsWindowStart_ = 0.0;
  int fpsFrames_ = 0;
  bool screenshotAsked_ = false;
};

}  // namespace rv::app
