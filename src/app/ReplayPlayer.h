#pragma once

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "app/QuickRace.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/replay/ReplayFile.h"
#include "progress/ControlBindings.h"
#include "progress/DrivingChoices.h"

namespace rv::app {

class GameView;

/// This build's version as recordings carry it: the game's version and the build's fingerprint (the
/// source's commit, or a hash of the game data outside a repository).
std::string GameVersion();

/// What a recording is made for: "" when this build can play it, else why it cannot (another version,
/// a set-up it cannot read). Nothing is played when this is not empty.
std::string ReplaySetUpError(const ReplayFile& file);
/// The level a sound recording races (1 to 10).
int ReplayLevel(const ReplayFile& file);

/// Reads a recording for playing back: refused (with why) before its frames are decoded when this
/// build cannot play it. "" or the error.
std::string ReadReplay(const std::string& path, ReplayFile& out);

/// While it lives, the game's components read and write a copy of the saved progress held in memory.
/// A playback runs the race again, and a race stores the car, level and paint it ran with, its times
/// and place, and what it unlocks: none of that is the player's doing, so none of it may reach the
/// saved game. The saved progress is the store's again once this is gone.
class ProgressInMemory {
 public:
  ProgressInMemory();
  ~ProgressInMemory();
  ProgressInMemory(const ProgressInMemory&) = delete;
  ProgressInMemory& operator=(const ProgressInMemory&) = delete;

 private:
  PreferenceStore copy_{std::string()};
  PreferenceStore* saved_ = nullptr;
};

/// What a playback leaves goes while its progress is still the one in memory (made before this, gone
/// after it), so nothing of it reaches the saved game: the scene it ended in when `unloadScene` (the
/// completion screen writes as it closes), and the race it asked for, the result and the recording it
/// made in the game's session, which are put back as they were.
class PlaybackLeftovers {
 public:
  PlaybackLeftovers(Game& game, bool unloadScene);
  ~PlaybackLeftovers();
  PlaybackLeftovers(const PlaybackLeftovers&) = delete;
  PlaybackLeftovers& operator=(const PlaybackLeftovers&) = delete;

 private:
  Game& game_;
  bool unloadScene_;
  std::optional<progress::RaceRequest> request_;
  std::optional<progress::RaceResult> result_;
  std::shared_ptr<const ReplayFile> latest_;
};

/// A recorded race entered and stepped frame by frame; the recorded input takes the place of what
/// each frame read, save for the keys in `passThrough` (the viewer's camera key), which are added.
class ReplayRun {
 public:
  ReplayRun(Game& game, const ReplayFile& file);
  ~ReplayRun();
  ReplayRun(const ReplayRun&) = delete;
  ReplayRun& operator=(const ReplayRun&) = delete;

  /// Sets the race up as recorded and builds it (again, from the start, when called again). False
  /// when the race scene could not be built.
  bool Enter();
  /// Readies the next frame (its input and driver) and gives its real seconds; false after the last.
  bool Next(double& seconds);
  /// Frames readied so far.
  long Frames() const { return current_ + 1; }
  long Length() const { return static_cast<long>(file_.frames.size()); }

  std::vector<Key> passThrough;

 private:
  Game& game_;
  const ReplayFile& file_;
  SubscriptionId restore_ = 0;
  long current_ = -1;
  bool autopilot_ = false;
  /// The player's own, put back when the playback ends.
  progress::DrivingChoices choices_;
  progress::ControlBindings bindings_;
  /// The bindings the race was rebound to, each with the frame it counted from.
  std::vector<std::pair<long, progress::ControlBindings>> changes_;
};

/// What a playback found.
struct ReplayOutcome {
  /// Why the recording was not played; empty when it was.
  std::string refused;
  QuickRaceResult result;
  /// The first frame whose state differed from the recording's; -1 when none did.
  long firstDifferentFrame = -1;
  /// What differed (a frame's checksum, a racer's time), empty when all matched.
  std::string difference;
  bool Matched() const { return refused.empty() && difference.empty(); }
};

/// Runs the recorded race again in `game` on progress in memory (ProgressInMemory): its set-up, then
/// every frame with its recorded time step, input and driver. Frames are drawn into `view` when given.
ReplayOutcome PlayReplay(Game& game, const ReplayFile& file, GameView* view = nullptr,
                         const std::string& viewMode = {}, const volatile std::sig_atomic_t* stop = nullptr);

}  // namespace rv::app
