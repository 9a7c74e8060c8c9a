#pragma once

#include <csignal>

#include "app/Game.h"
#include "app/GameView.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/replay/ReplayFile.h"

namespace rv::app {

/// A recorded race in the window at its own pace. The viewer's keys are read from the window apart
/// from the game's input, which is the recording's: Space pauses, Left and Right step 5 s back (by
/// re-running from the start) or on, and C (with the display keys) is passed through to the race.
/// Watched from the game (`fromGame`), it returns once the race is over or on Escape; on its own it
/// stays on the last frame until the window closes. Like the game's own loop it draws at most `fps`
/// frames a second, so that a display without vsync does not have it spin a core.
void WatchReplay(Game& game, GameView& view, SdlAudioOutput& audio, const ReplayFile& file, bool fromGame,
                 const volatile std::sig_atomic_t* stop = nullptr, int fps = 60);

}  // namespace rv::app
