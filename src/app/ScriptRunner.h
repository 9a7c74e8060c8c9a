#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Game.h"
#include "app/GameView.h"
#include "app/ScriptLine.h"
#include "platform/core/Log.h"

namespace rv::app {

/// Plays a session script against a running game: one command a line, each carried out between frames.
/// The first failed `expect` or bad line stops the run with "FILE:LINE: <line>: <what went wrong>".
///
/// Frames advance real time by exactly 1/fps, and the local clock the game sees is simulated from the
/// moment the runner starts, so that a script gives the same result on every run and machine.
class ScriptRunner {
 public:
  /// `out` takes what `print` writes (one JSON object a line). `log` should have been capturing since
  /// before the game started, so that `expect log` sees the first scene's start-up too.
  ScriptRunner(Game& game, const LogCapture& log, std::ostream& out, int fps);
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  /// What RunFile returns for a path that is not a readable file (a directory, a missing file).
  static constexpr int kUnreadableScript = 2;

  /// Runs every line of the file. Returns 0 when every line held, 1 when one did not, and
  /// kUnreadableScript when the file cannot be read (the reason is in Error()).
  int RunFile(const std::string& path);
  /// Runs script text; `fileName` is what failure messages name.
  int RunText(std::string_view text, const std::string& fileName);

  /// "FILE:LINE: <line>: <reason>" of the line that stopped the run; empty after a full run.
  const std::string& Error() const { return error_; }
  /// The number of frames run so far.
  std::size_t FramesRun() const { return framesRun_; }

  /// The player's settings the script sees and changes (`settings`, `expect settings`), read from
  /// `dir`/settings.json and written back there only when a `settings` line changes one; "" keeps
  /// them in memory. `quality` is the graphics preset of the run (--quality), if any: screenshots
  /// are drawn with it in place of the settings' one. The file's bytes now are what
  /// `expect settings file unchanged` compares with.
  void UseSettings(const DisplaySettings& settings, const std::string& dir,
                   std::optional<GraphicsQuality::Preset> quality);

 private:
  // Each returns "" when the line held, else the reason it did not.
  std::string Execute(const std::vector<ScriptToken>& words);
  std::string DoScene(const std::vector<ScriptToken>& words);
  std::string DoFrames(const std::vector<ScriptToken>& words);
  std::string DoWait(const std::vector<ScriptToken>& words);
  std::string DoClick(const std::vector<ScriptToken>& words);
  std::string DoCall(const std::vector<ScriptToken>& words);
  std::string DoKey(const std::vector<ScriptToken>& words);
  std::string DoHold(const std::vector<ScriptToken>& words);
  std::string DoTrigger(const std::vector<ScriptToken>& words);
  std::string DoAutopilot(const std::vector<ScriptToken>& words);
  std::string DoLaunch(const std::vector<ScriptToken>& words);
  std::string DoTilt(const std::vector<ScriptToken>& words);
  std::string DoStick(const std::vector<ScriptToken>& words);
  std::string DoFocus(const std::vector<ScriptToken>& words);

 public:
  /// One setting changed as the settings screen changes it: applied, and kept when it differs.
  std::string ChangeSetting(const std::string& key, const nlohmann::ordered_json& value);

 private:
  std::string DoHandDrive(const std::vector<ScriptToken>& words);
  std::string DoScreenshot(const std::vector<ScriptToken>& words);
  std::string DoPointer(const std::vector<ScriptToken>& words);
  std::string DoAds(const std::vector<ScriptToken>& words);
  std::string DoReplay(const std::vector<ScriptToken>& words);
  std::string DoSettings(const std::vector<ScriptToken>& words);
  std::string ExpectSettings(const std::vector<ScriptToken>& words);
  std::string DoClock(const std::vector<ScriptToken>& words);
  std::string DoPrefs(const std::vector<ScriptToken>& words);
  std::string DoExpect(const std::vector<ScriptToken>& words);
  std::string DoPrint(const std::vector<ScriptToken>& words);
  /// `print ui`: every interface element drawn this frame.
  std::string PrintUi();
  std::string ExpectCar(const std::vector<ScriptToken>& words);
  std::string ExpectCarMotion(const std::vector<ScriptToken>& words, const std::string& usage);
  /// The player's car that is racing now (active, with a car controller), or nullptr.
  GameObject* RacingCar();

  std::string ExpectPrefs(const std::vector<ScriptToken>& words);
  std::string ExpectLog(const std::vector<ScriptToken>& words);

  void RunFrames(long count);
  long FramesFor(double seconds) const;

  Game& game_;
  std::ostream& out_;
  int fps_;
  const LogCapture& log_;
  std::size_t logCursor_ = 0;  // `expect log` looks only at lines written after this one
  std::size_t framesRun_ = 0;
  std::string error_;
  std::unique_ptr<GameView> view_;  // opened by the first screenshot
  DisplaySettings settings_;
  std::string settingsDir_;
  std::optional<GraphicsQuality::Preset> quality_;
  std::optional<std::string> settingsFileAtStart_;  // its bytes; nothing when there was none
};

}  // namespace rv::app
