#include "app/ReplayViewer.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiLayout.h"
#include "platform/window/Window.h"
#include "progress/ControlBindings.h"
#include "race/RaceRecorder.h"

namespace rv::app {

namespace {

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ReplayWatch::ReplayWatch(Game& game, GameView& view, SdlAudioOutput& audio, ReplayFile file, bool fromGame)
    : game_(game), view_(view), audio_(audio), file_(std::move(file)), fromGame_(fromGame) {
  // A race watched again is not a new race of the player's: it is kept neither as a recording
  // nor as a ghost lap.
  keptIn_ = std::exchange(race::RaceRecorder::Settings().directory, std::string());
  Engine& engine = game_.engine();
  if (fromGame_) {
    cameFrom_ = engine.scenes().GetActiveScene().name;
    clockBefore_ = engine.time();
    chanceBefore_ = engine.random().SaveState();
    controlBefore_ = CarControllerSettings::Instance().mobileController;
  }
  // It asks for no ads either: a pause it recorded, or the finish, would otherwise bring an
  // interstitial up over the playback.
  ads_ = std::exchange(ads::AdsManager::instance, nullptr);
  // Nor does it change the saved game: the race run again writes its results into a copy.
  scratch_ = std::make_unique<ProgressInMemory>();
  leftovers_ = std::make_unique<PlaybackLeftovers>(game_, true);
  for (const ReplayFrame& f : file_.frames) {
    startsAt_.push_back(total_);
    total_ += f.realSeconds;
  }
}

ReplayWatch::~ReplayWatch() {
  run_.reset();
  leftovers_.reset();
  scratch_.reset();
  race::RaceRecorder::Settings().directory = keptIn_;
  if (ads::AdsManager::instance == nullptr) {
    ads::AdsManager::instance = ads_.Get();
  }
  if (!fromGame_ || cameFrom_.empty()) {
    return;
  }
  // Back where the player asked for it, as they left it: never in a race they did not drive.
  Engine& engine = game_.engine();
  engine.time() = clockBefore_;
  engine.random().LoadState(chanceBefore_);
  CarControllerSettings::Instance().mobileController = controlBefore_;
  race::RaceRecorder::BackFromWatch();
  if (!engine.LoadSceneNow(cameFrom_)) {
    race::RaceRecorder::TakeBackFromWatch();
  }
}

bool ReplayWatch::Begin() {
  run_ = std::make_unique<ReplayRun>(game_, file_);
  run_->passThrough = {Key::C, Key::F11, Key::F3, Key::F12};
  if (!run_->Enter()) {
    Log::Error("The recorded race could not be built");
    return false;
  }
  last_ = Seconds();
  return true;
}

double ReplayWatch::TimeAt(long frame) const {
  return frame <= 0 ? 0.0 : frame >= run_->Length() ? total_ : startsAt_[static_cast<std::size_t>(frame)];
}

bool ReplayWatch::Advance() {
  double seconds = 0.0;
  if (!run_->Next(seconds)) {
    return false;
  }
  game_.engine().Frame(seconds);
  return true;
}

bool ReplayWatch::LeaveAsked() {
  const progress::ControlBindings& bindings = progress::ControlBindings::Current();
  const progress::ControlBindings::Binding& pause = bindings[progress::DriverAction::Pause];
  bool asked =
      viewer_.GetKeyDown(Key::Escape) ||
      std::any_of(pause.keys.begin(), pause.keys.end(), [this](Key k) { return viewer_.GetKeyDown(k); });
  const bool padPause = std::any_of(pause.buttons.begin(), pause.buttons.end(),
                                    [this](GamepadButton b) { return viewer_.GetGamepadButton(b); });
  asked = asked || (padPause && !padPauseWas_);
  padPauseWas_ = padPause;
  // The race's pause button is on the screen through the playback: a press on it leaves, as the
  // only way out on a touch screen.
  std::vector<glm::vec2> presses;
  for (const Touch& t : viewer_.Touches()) {
    if (t.phase == TouchPhase::Began) {
      presses.push_back(t.position);
    }
  }
  if (viewer_.GetMouseButtonDown(0)) {
    presses.push_back(viewer_.MousePosition());
  }
  if (!asked && !presses.empty()) {
    Engine& engine = game_.engine();
    const InputState& screen = engine.input();
    UiLayout::Visit(
        engine.world(), screen.ScreenWidth(), screen.ScreenHeight(), [&](const UiLayout::Element& e) {
          if (e.object->Name() != "pauseButton") {
            return;
          }
          const RectTransform::Rect r = e.Bounds();
          for (const glm::vec2& p : presses) {
            asked = asked || (p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height);
          }
        });
  }
  return asked;
}

bool ReplayWatch::Step() {
  Engine& engine = game_.engine();
  if (run_ == nullptr || engine.QuitRequested() || !view_.window().PollEvents(viewer_)) {
    return false;
  }
  viewer_.BeginFrame();
  for (Key key : run_->passThrough) {
    if (viewer_.GetKeyDown(key)) {
      engine.input().TapKey(key);
    }
  }
  const double now = Seconds();
  const double real = now - last_;
  last_ = now;
  if (fromGame_ && (LeaveAsked() || run_->Frames() >= run_->Length())) {
    return false;
  }
  if (viewer_.GetKeyDown(Key::Space)) {
    paused_ = !paused_;
  }
  const double here = TimeAt(run_->Frames());
  if (viewer_.GetKeyDown(Key::Left) || viewer_.GetKeyDown(Key::Right)) {
    const double target = std::max(0.0, here + (viewer_.GetKeyDown(Key::Left) ? -5.0 : 5.0));
    if (target < here && !run_->Enter()) {
      return false;
    }
    while (TimeAt(run_->Frames()) < target && Advance()) {
    }
    played_ = TimeAt(run_->Frames());
  } else if (!paused_) {
    played_ += real;
    // At most a few frames a call, so a stall slows the playback instead of skipping.
    for (int k = 0; k < 4 && TimeAt(run_->Frames()) < played_ && Advance(); ++k) {
    }
  }
  audio_.Update();
  view_.HandleKeys();
  std::string title = "Rushvale - replay " + std::to_string(static_cast<int>(TimeAt(run_->Frames()))) +
                      " s of " + std::to_string(static_cast<int>(total_)) + " s" +
                      (paused_ ? " (paused)" : "");
  if (title != title_) {
    title_ = title;
    view_.window().SetTitle(title_);
  }
  view_.Draw();
  return true;
}

void WatchReplay(Game& game, GameView& view, SdlAudioOutput& audio, const ReplayFile& file, bool fromGame,
                 const volatile std::sig_atomic_t* stop, int fps) {
  ReplayWatch watch(game, view, audio, file, fromGame);
  if (!watch.Begin()) {
    return;
  }
  const double budget = 1.0 / std::max(fps, 1);
  while (stop == nullptr || *stop == 0) {
    const double start = Seconds();
    if (!watch.Step()) {
      break;
    }
    if (const double spent = Seconds() - start; spent < budget) {
      std::this_thread::sleep_for(std::chrono::duration<double>(budget - spent));
    }
  }
}

}  // namespace rv::app
