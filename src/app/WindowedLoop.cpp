#include "app/WindowedLoop.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/replay/ReplayFile.h"
#include "platform/window/Window.h"
#include "race/RaceRecorder.h"

namespace rv::app {

namespace {

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

WindowedLoop::WindowedLoop(Game& game, GameView& view, SdlAudioOutput& audio)
    : game_(game), view_(view), audio_(audio), last_(Seconds()) {}

WindowedLoop::~WindowedLoop() = default;

bool WindowedLoop::Step() {
  Engine& engine = game_.engine();
  if (watch_ != nullptr) {
    if (watch_->Step()) {
      return true;
    }
    watch_.reset();
    last_ = Seconds();
    if (engine.QuitRequested()) {
      return false;
    }
  }
  if (engine.QuitRequested() || !view_.window().PollEvents(engine.input())) {
    return false;
  }
  const double now = Seconds();
  // In whole microseconds: a race's recording keeps such a frame time in a byte or two.
  engine.Frame(std::round((now - last_) * 1e6) / 1e6);
  last_ = now;
  audio_.Update();
  view_.HandleKeys();
  // WATCH REPLAY on the completion screen: the race just run, played back from the next step on.
  if (std::string path = race::RaceRecorder::TakeWatchRequest(); !path.empty()) {
    ReplayFile file;
    if (std::string error = ReadReplay(path, file); error.empty()) {
      watch_ = std::make_unique<ReplayWatch>(game_, view_, audio_, std::move(file), true);
      if (!watch_->Begin()) {
        watch_.reset();
      }
    } else {
      Log::Error("Cannot play " + path + ": " + error);
    }
  }
  if (std::string scene = engine.scenes().GetActiveScene().name; scene != shownScene_) {
    shownScene_ = scene;
    view_.window().SetTitle("Rushvale - " + scene);
  }
  view_.Draw();
  return true;
}

}  // namespace rv::app
