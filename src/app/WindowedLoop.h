#pragma once

#include <csignal>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/GameView.h"
#include "app/ReplayViewer.h"
#include "platform/audio/SdlAudioOutput.h"

namespace rv::app {

/// The game in its window, one frame a call: the desktop runs it in a loop of its own, the browser
/// from the display's frame callback (it may not block). WATCH REPLAY on the completion screen plays
/// the race just run inside the same steps, and the completion screen is back once it is over.
class WindowedLoop {
 public:
  WindowedLoop(Game& game, GameView& view, SdlAudioOutput& audio);
  ~WindowedLoop();
  WindowedLoop(const WindowedLoop&) = delete;
  WindowedLoop& operator=(const WindowedLoop&) = delete;

  /// One frame; false once the player closed the window or the game asked to quit.
  bool Step();

 private:
  Game& game_;
  GameView& view_;
  SdlAudioOutput& audio_;
  std::unique_ptr<ReplayWatch> watch_;
  double last_;
  std::string shownScene_;
};

}  // namespace rv::app
