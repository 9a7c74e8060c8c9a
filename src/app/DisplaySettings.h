#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/render/GraphicsQuality.h"
#include "progress/ControlTunings.h"

namespace rv::app {

/// The player's own choices on this machine, kept in a small file of their own in the settings
/// directory (not with the saved progress, so that a progress reset or a copied progress file leaves
/// them alone): the display, the graphics quality, the volumes, the difficulty, the driving assists
/// and the controls. Every key, its values and its default are listed in the README.
struct DisplaySettings {
  static constexpr const char* kFileName = "settings.json";
  static constexpr int kMinWidth = 320;
  static constexpr int kMinHeight = 240;
  static constexpr int kMaxSize = 16384;
  /// The frame caps a player can choose; kNoFrameCap draws as fast as the display lets it.
  static constexpr int kNoFrameCap = 0;
  static constexpr int kFrameCaps[] = {30, 60, kNoFrameCap};

  enum class Difficulty { Easy, Normal, Hard };

  bool fullscreen = false;
  /// The window's size when it is not full screen.
  int width = 1280;
  int height = 720;
  bool vsync = true;
  /// The frames-per-second counter in the corner (F3).
  bool showFps = false;

  GraphicsQuality::Preset quality = GraphicsQuality::Preset::High;
  /// Frames a second at most: 30, 60 or kNoFrameCap.
  int frameCap = 60;

  /// Percent, 0 to 100.
  int musicVolume = 100;
  int effectsVolume = 100;

  Difficulty difficulty = Difficulty::Normal;
  /// Full throttle unless the player brakes (one-thumb play on a phone).
  bool autoAccelerate = false;
  /// Keeps the car off the barriers without driving for the player.
  bool steeringAssist = false;

  /// How the steering answers: its sensitivity, the stick's and the tilt's dead zones and
  /// sensitivities, and the tilt's calibration (settings.json keeps each under its own key).
  progress::ControlTunings tunings;

  /// The player's key and button bindings: an object of the binding table's own shape, or null for
  /// the game's own bindings. Only its being an object is checked here.
  nlohmann::ordered_json bindings;

  /// Reads `dir`/settings.json. A missing file gives the defaults. A file that cannot be read as a
  /// JSON object gives the defaults; a value of the wrong kind or out of range gives the default for
  /// that setting, and an unknown key is left out. Each of those adds one line to `warnings` (which
  /// is cleared first), never a failure: settings must not keep the game from starting.
  static DisplaySettings Load(const std::string& dir, std::vector<std::string>* warnings);
  /// Writes `dir`/settings.json whole (through a temporary file made afresh, so a crash mid-write
  /// leaves the old one and a link planted at the temporary's name is refused); returns why it could
  /// not, or "".
  std::string Save(const std::string& dir) const;

  /// Sets the setting `key` from `value` as the file would hold it (a JSON value; a bare word is
  /// read as a string): "" when it was set, else why not (an unknown key, a value out of range), and
  /// nothing changes.
  std::string Set(const std::string& key, const nlohmann::ordered_json& value);
  static bool IsSetting(const std::string& key);
  /// What the file holds for `key` (null for an unknown key).
  nlohmann::ordered_json Get(const std::string& key) const;
  /// Every setting as the file holds it, in the file's order.
  nlohmann::ordered_json ToJson() const;

  /// Moves `oldDir`/settings.json (where earlier versions kept it) to `dir`/settings.json, making
  /// `dir` as needed. Nothing happens when `dir` has one already (it wins and the old one is left as it
  /// is), when there is no old regular file, or when both are the same folder. On one file system the
  /// move is a single rename that cannot replace anything; across file systems the file is copied in
  /// whole and the old one removed only after that. Returns "" or what went wrong (the old file is then
  /// still there).
  static std::string MoveFrom(const std::string& oldDir, const std::string& dir);

  bool operator==(const DisplaySettings&) const = default;
};

}  // namespace rv::app
