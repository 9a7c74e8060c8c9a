#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/prefs/PreferenceStore.h"
#include "progress/GameSession.h"

namespace rv::app {

/// The engine with the game's scenes and its saved progress, ready to run frames. The window loop,
/// the headless runner and tests all start the game through this one place.
class Game {
 public:
  struct Config {
    /// Directory of the progress file; "" keeps progress in memory only (tests).
    std::string dataDir;
    std::uint64_t seed = 1;
    /// Registers the scenes; defaults to the game's own list, built from the tracks in the game's
    /// data folder.
    std::function<void(SceneManager&)> registerScenes;
    /// Every race on the test loop with the opponents parked (see content::GameContent).
    bool parkedTestTrack = false;
    /// Reads only this level's track at start-up (a quick race); 0 reads and checks all ten.
    int onlyLevel = 0;
  };

  static constexpr const char* kProgressFileName = "progress.sqlite3";
  static constexpr const char* kNotificationsFileName = "notifications.json";
  /// Which track files this build has checked in full (content::CheckedTracks).
  static constexpr const char* kCheckedTracksFileName = "checked-tracks.json";

  explicit Game(const Config& config);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  /// Loads the first scene (build position 0), or `sceneName` when given. False for an unknown name
  /// or when the game's content could not be read.
  bool Start(const std::string& sceneName = {});
  /// Why the game's content (its tracks) could not be read; empty when it was.
  const std::string& ContentError() const { return contentError_; }
  /// Makes saved progress durable; called on every way out of the game that we control.
  void Shutdown();

  Engine& engine() { return engine_; }
  PreferenceStore& store() { return *store_; }
  /// What the game carries between screens (the race asked for, the last race's result).
  progress::GameSession& session() { return session_; }

 private:
  Engine engine_;
  std::unique_ptr<PreferenceStore> store_;
  progress::GameSession session_;
  SubscriptionId checkpointSubscription_ = 0;
  SubscriptionId reminderSubscription_ = 0;
  bool shutDown_ = false;
  std::string contentError_;
};

}  // namespace rv::app
