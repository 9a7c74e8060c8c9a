#include "app/ReplayViewer.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/ReplayPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/window/Window.h"
#include "race/RaceRecorder.h"

namespace rv::app {

void WatchReplay(Game& game, GameView& view, SdlAudioOutput& audio, const ReplayFile& file, bool fromGame,
                 const volatile std::sig_atomic_t* stop, int fps) {
  Engine& engine = game.engine();
  // A race watched again is not a new race of the player's: it is kept neither as a recording
  // nor as a ghost lap.
  std::string& keptIn = race::RaceRecorder::Settings().directory;
  const std::string directory = std::exchange(keptIn, std::string());
  // Nor does it change the saved game: the race run again writes its results into a copy.
  const ProgressInMemory scratch;
  ReplayRun run(game, file);
  run.passThrough = {Key::C, Key::F11, Key::F3, Key::F12};
  if (!run.Enter()) {
    Log::Error("The recorded race could not be built");
    keptIn = directory;
    return;
  }
  // Where each frame starts in the recording's time, to step by seconds.
  std::vector<double> startsAt;
  double total = 0.0;
  for (const ReplayFrame& f : file.frames) {
    startsAt.push_back(total);
    total += f.realSeconds;
  }
  auto timeAt = [&](long frame) {
    return frame <= 0 ? 0.0 : frame >= run.Length() ? total : startsAt[static_cast<std::size_t>(frame)];
  };
  auto step = [&] {
    double seconds = 0.0;
    if (!run.Next(seconds)) {
      return false;
    }
    engine.Frame(seconds);
    return true;
  };
  InputState viewer;
  bool paused = false;
  double played = 0.0;  // recording time shown so far
  std::string title;
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while ((stop == nullptr || *stop == 0) && !engine.QuitRequested() && view.window().PollEvents(viewer)) {
    viewer.BeginFrame();
    for (Key key : run.passThrough) {
      if (viewer.GetKeyDown(key)) {
        engine.input().TapKey(key);
      }
    }
    const auto now = Clock::now();
    const double real = std::chrono::duration<double>(now - last).count();
    last = now;
    if (fromGame && (viewer.GetKeyDown(Key::Escape) || run.Frames() >= run.Length())) {
      break;
    }
    if (viewer.GetKeyDown(Key::Space)) {
      paused = !paused;
    }
    const double here = timeAt(run.Frames());
    if (viewer.GetKeyDown(Key::Left) || viewer.GetKeyDown(Key::Right)) {
      const double target = std::max(0.0, here + (viewer.GetKeyDown(Key::Left) ? -5.0 : 5.0));
      if (target < here && !run.Enter()) {
        break;
      }
      while (timeAt(run.Frames()) < target && step()) {
      }
      played = timeAt(run.Frames());
    } else if (!paused) {
      played += real;
      // At most a few frames a loop, so a stall slows the playback instead of skipping.
      for (int k = 0; k < 4 && timeAt(run.Frames()) < played && step(); ++k) {
      }
    }
    audio.Update();
    view.HandleKeys();
    std::string nowTitle = "Rushvale - replay " + std::to_string(static_cast<int>(timeAt(run.Frames()))) +
                           " s of " + std::to_string(static_cast<int>(total)) + " s" +
                           (paused ? " (paused)" : "");
    if (nowTitle != title) {
      title = nowTitle;
      view.window().SetTitle(title);
    }
    view.Draw();
    const auto budget = std::chrono::duration<double>(1.0 / std::max(fps, 1));
    if (const auto spent = Clock::now() - now; spent < budget) {
      std::this_thread::sleep_for(budget - spent);
    }
  }
  keptIn = directory;
}

}  // namespace rv::app
