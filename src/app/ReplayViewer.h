#pragma once

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "app/Game.h"
#include "app/GameView.h"
#include "app/ReplayPlayer.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/core/Input.h"
#include "platform/core/Ref.h"
#include "platform/core/Time.h"
#include "platform/physics/CarControllerSettings.h"
#include "platform/replay/ReplayFile.h"

namespace rv::app {

/// A recorded race in the window at its own pace, one frame a call, so that a loop driven by the
/// display (the browser's) can run it as well as our own loop. The viewer's keys are read from the
/// window apart from the game's input, which is the recording's: Space pauses, Left and Right step
/// 5 s back (by re-running from the start) or on, and C (with the display keys) is passed through to
/// the race. Watched from the game (`fromGame`), it ends once the race is over, on Escape or the
/// race's pause key, or at a press on the race's pause button; then the race played back goes and
/// the screen it was asked from (the completion screen) is shown again as the player left it, its
/// clocks and chance too. On its own it stays on the last frame until the window closes, and its
/// scene goes with it. The race runs on progress in memory while watched (ProgressInMemory), asks
/// for no ads (it is not the player's race), and the game's session gets its own request, result and
/// recording back when the watch is over.
class ReplayWatch {
 public:
  ReplayWatch(Game& game, GameView& view, SdlAudioOutput& audio, ReplayFile file, bool fromGame);
  ~ReplayWatch();
  ReplayWatch(const ReplayWatch&) = delete;
  ReplayWatch& operator=(const ReplayWatch&) = delete;

  /// Builds the recorded race; false (and logged) when it could not be built.
  bool Begin();
  /// One frame: the window's events, the race's frames due by now, the sound and the drawing. False
  /// once the watching is over (the window closed, or from the game: the race over or Escape).
  bool Step();

 private:
  bool Advance();
  double TimeAt(long frame) const;
  /// Whether the viewer asked to leave in this frame: the back key, the race's pause key or button.
  bool LeaveAsked();

  Game& game_;
  GameView& view_;
  SdlAudioOutput& audio_;
  ReplayFile file_;
  bool fromGame_;
  std::string keptIn_;
  // The game as the player left it for the playback, given back when it is over (from the game).
  std::string cameFrom_;
  TimeState clockBefore_;
  std::string chanceBefore_;
  MobileControllerType controlBefore_ = MobileControllerType::TouchScreen;
  Ref<ads::AdsManager> ads_;
  bool padPauseWas_ = false;
  // In this order: the progress in memory outlives what the playback leaves, which outlives the run.
  std::unique_ptr<ProgressInMemory> scratch_;
  std::unique_ptr<PlaybackLeftovers> leftovers_;
  std::unique_ptr<ReplayRun> run_;
  std::vector<double> startsAt_;  // where each frame starts in the recording's time
  double total_ = 0.0;
  InputState viewer_;
  bool paused_ = false;
  double played_ = 0.0;  // recording time shown so far
  double last_ = 0.0;
  std::string title_;
};

/// The watch above in a loop of its own until it is over (or `stop` is set). Like the game's own
/// loop it draws at most `fps` frames a second, so that a display without vsync does not have it spin
/// a core.
void WatchReplay(Game& game, GameView& view, SdlAudioOutput& audio, const ReplayFile& file, bool fromGame,
                 const volatile std::sig_atomic_t* stop = nullptr, int fps = 60);

}  // namespace rv::app
