#pragma once

#include <string>

namespace rv::app {

/// How the game shows itself on this machine: the player's own choices, kept in a small file of
/// their own in the settings directory (not with the saved progress, so that a progress reset or a
/// copied progress file leaves them alone).
struct DisplaySettings {
  static constexpr const char* kFileName = "settings.json";
  static constexpr int kMinWidth = 320;
  static constexpr int kMinHeight = 240;
  static constexpr int kMaxSize = 16384;

  bool fullscreen = false;
  /// The window's size when it is not full screen.
  int width = 1280;
  int height = 720;
  bool vsync = true;
  /// The frames-per-second counter in the corner (F3).
  bool showFps = false;

  /// Reads `dir`/settings.json. A missing file gives the defaults; a file that cannot be read, or a
  /// value of the wrong kind or out of range, gives the default for what is wrong and a warning
  /// (in `warning`, empty when all was well), never a failure: settings must not keep the game from
  /// starting.
  static DisplaySettings Load(const std::string& dir, std::string* warning);
  /// Writes `dir`/settings.json whole (through a temporary file made afresh, so a crash mid-write
  /// leaves the old one and a link planted at the temporary's name is refused); returns why it could
  /// not, or "".
  std::string Save(const std::string& dir) const;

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
