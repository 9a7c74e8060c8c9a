#include "app/Game.h"

#include <optional>

#include "app/ReplayPlayer.h"
#include "content/CheckedTracks.h"
#include "content/GameScenes.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/services/LocalNotifications.h"
#include "progress/GameSession.h"
#include "race/RaceRecorder.h"

namespace rv::app {

Game::Game(const Config& config)
    : store_(std::make_unique<PreferenceStore>(
          config.dataDir.empty() ? std::string() : config.dataDir + "/" + kProgressFileName)) {
  engine_.random().Seed(config.seed);
  // Races are kept beside the saved progress; a game with progress in memory keeps none.
  race::RaceRecorder::Config& recording = race::RaceRecorder::Settings();
  recording.directory = config.dataDir.empty() ? std::string() : config.dataDir + "/replays";
  recording.version = GameVersion();
  recording.seed = config.seed;
  PlayerPrefs::SetStore(store_.get());
  progress::GameSession::SetCurrent(&session_);
  // Between scenes nothing is racing, so that is when the write-ahead log is folded in.
  checkpointSubscription_ = engine_.sceneUnloading.Subscribe([this] { store_->Checkpoint(); });
  // Reminders scheduled in this run or an earlier one are delivered once their time has come by
  // the game's calendar (simulated in headless runs); without a data directory they last the run.
  LocalNotifications& reminders = LocalNotifications::Instance();
  reminders.Close();
  if (!config.dataDir.empty()) {
    reminders.Open(config.dataDir + "/" + kNotificationsFileName);
  }
  reminderSubscription_ = engine_.frameEnded.Subscribe(
      [this] { LocalNotifications::Instance().DeliverDue(engine_.clock().Now()); });
  if (config.registerScenes) {
    config.registerScenes(engine_.scenes());
  } else {
    auto content = std::make_shared<content::GameContent>();
    // A returning player's start reads only the names of tracks this build has checked before.
    std::optional<content::CheckedTracks> checked;
    if (!config.dataDir.empty()) {
      checked.emplace(config.dataDir + "/" + kCheckedTracksFileName, GameVersion());
    }
    contentError_ = content::LoadGameContent(*content, config.onlyLevel, checked ? &*checked : nullptr);
    content->parkedTestTrack = config.parkedTestTrack;
    if (contentError_.empty()) {
      content::RegisterGameScenes(engine_.scenes(), content);
    } else {
      Log::Error(contentError_);
    }
  }
}

Game::~Game() {
  Shutdown();
  engine_.sceneUnloading.Withdraw(checkpointSubscription_);
  engine_.frameEnded.Withdraw(reminderSubscription_);
  LocalNotifications::Instance().Close();
  // The scene's components may still write progress while they are destroyed.
  engine_.world().Clear();
  if (progress::GameSession::Current() == &session_) {
    progress::GameSession::SetCurrent(nullptr);
  }
  PlayerPrefs::SetStore(nullptr);
}

bool Game::Start(const std::string& sceneName) {
  if (!contentError_.empty()) {
    return false;
  }
  if (engine_.scenes().SceneCount() == 0) {
    Log::Error("The game has no scenes");
    return false;
  }
  if (sceneName.empty()) {
    return engine_.LoadSceneNow(0);
  }
  return engine_.LoadSceneNow(sceneName);
}

void Game::Shutdown() {
  if (shutDown_) {
    return;
  }
  shutDown_ = true;
  store_->Save();
}

}  // namespace rv::app
