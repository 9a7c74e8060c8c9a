#pragma once

#include <memory>
#include <optional>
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
/// renderer drawing the running scene into it at the graphics quality chosen, and the player's
/// display keys: F11 full screen, F3 the frame counter, F12 a screenshot. It keeps the player's
/// settings while it is open: a change is applied and remembered in the settings file, and the file
/// is written only when a setting changes. What it writes is what the file held with the player's
/// changes over it, never what this run was started with in its place.
class GameView {
 public:
  struct Config {
    /// What this run shows with: the settings with the command line's (or the page's) choices over them.
    DisplaySettings display;
    /// What settings.json holds, where `display` has choices of this run only laid over it; nothing:
    /// `display` is what it holds.
    std::optional<DisplaySettings> saved;
    /// The window is a browser page's canvas: its size, full screen and vsync are the page's, so
    /// those keys stay as `saved` has them and cannot be changed.
    bool page = false;
    /// SDL's offscreen video driver: no display needed, nothing shown (headless runs, CI).
    bool offscreen = false;
    /// Where the screenshots folder lives; "" puts screenshots in the current folder.
    std::string dataDir;
    /// Where settings.json lives (made when first written); "" remembers nothing.
    std::string settingsDir;
    /// The quality preset of this run (--quality), in place of the one in `display`, which stays
    /// what the file holds until the player picks another.
    std::optional<GraphicsQuality::Preset> quality;
    /// At most this many frames a second this run (--fps), in place of the settings' frame cap.
    std::optional<int> frameCap;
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
  /// Changes one setting as the settings screen does (see DisplaySettings::Set for `key` and
  /// `value`), applies it (full screen, vsync, the frame counter, the graphics quality) and
  /// remembers it when it differs from what was there; the player's value replaces this run's own
  /// choice for that key. "" or why it was refused.
  std::string ChangeSetting(const std::string& key, const nlohmann::ordered_json& value);
  /// The graphics quality the frames are drawn with now.
  GraphicsQuality::Preset QualityPreset() const;
  /// The shortest time a frame may take under the frame cap, in seconds; 0 for no cap.
  double FrameBudgetSeconds() const;
  /// Waits out what is left of the frame's budget since the last call: a window loop calls it after
  /// each frame is shown.
  void Pace();

 private:
  void Remember();
  void UpdateFpsCounter();
  void ApplyQuality();

  Config config_;
  /// What settings.json holds: as read, with the player's changes since.
  DisplaySettings saved_;
  Engine* engine_ = nullptr;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  Ref<Text> fpsText_;
  double fpsWindowStart_ = 0.0;
  int fpsFrames_ = 0;
  bool screenshotAsked_ = false;
  double frameStartedAt_ = 0.0;
};

}  // namespace rv::app
