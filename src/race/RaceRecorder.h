#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Time.h"
#include "platform/replay/ReplayFile.h"
#include "progress/ControlBindings.h"

namespace rv::race {

class RaceSession;

/// Records the race it sits in so that it can be run again exactly: the set-up (version, level, car,
/// paint, control mode, the difficulty, the assists, the steering's tunings and the key bindings with
/// the frames they changed at, the chance and the clocks as the race was built), every frame's time step,
/// input and driver, a checksum of the cars after every frame, and at the finish every racer's time.
/// It is made last in the race scene, so the set-up it takes is the one the race's own start-up sees.
///
/// At the finish the recording is written into `Settings().directory` (none when it is empty) as
/// "YYYYmmdd-HHMMSS-levelN.rvr" ("-2", "-3"... in the same second), and only the newest `keep` stay. The
/// recording of the race running, or of the one just ended, stays readable through `Latest` (a playback
/// compares against it).
class RaceRecorder : public Component {
  RV_COMPONENT(RaceRecorder)

 public:
  struct Config {
    /// Where finished races are kept; "" keeps none.
    std::string directory;
    /// The game's version and build, the first thing a playback checks.
    std::string version;
    std::uint64_t seed = 1;
    std::size_t keep = 20;
  };
  static Config& Settings();

  /// Frames per block checksum.
  static constexpr std::size_t kBlockFrames = 60;
  /// Bit 0 of a frame's marks: the autopilot drove the player's car.
  static constexpr std::uint32_t kAutopilotMark = 1;
  static constexpr const char* kExtension = ".rvr";

  /// The recording of the race now running, or of the last one ended; nullptr before any race. These
  /// and the two below are kept in the game's session (progress::GameSession); outside a game nothing
  /// is kept.
  static std::shared_ptr<const ReplayFile> Latest();
  /// The file the last finished race was written to; "" when none was.
  static const std::string& LastSaved();
  /// Forgets the last saved file (a new quick race), or names another.
  static void ForgetLastSaved();
  static void RememberSaved(const std::string& path);

  /// Asks whoever shows the game (the window's loop) to play `path` back; taken once.
  static void RequestWatch(const std::string& path);
  static std::string TakeWatchRequest();
  /// Said by whoever played it back as it shows the screen the playback was asked from again; that
  /// screen takes it once as it starts (it has been seen already: no new interstitial).
  static void BackFromWatch();
  static bool TakeBackFromWatch();

  /// The full checksum of every frame so far (the recording keeps only a byte of each).
  const std::vector<std::uint64_t>& FrameHashes() const { return hashes_; }

  /// The exact text of a float or double ("%a") and back; false for anything else.
  static std::string Bits(double value);
  static bool ParseBits(const std::string& text, double& value);
  /// The chance state (Random::SaveState's words of text) as 8 bytes a word, and back; "" when
  /// `text` or `bytes` are not such a state.
  static std::string PackChance(const std::string& text);
  static std::string UnpackChance(const std::string& bytes);
  /// The engine's clocks as text, and back (every field to the bit).
  static std::string ClockText(const TimeState& time);
  static bool ParseClock(const std::string& text, TimeState& time);

  /// Sets the racers' result fields ("finished", "place", "times", "laps") on `file` from the race
  /// state now: the session's times and laps, the stored place.
  static void WriteResult(ReplayFile& file, const RaceSession& session);

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void OnInputRead(double realSeconds);
  std::uint64_t StateHash() const;
  void Save();

  std::shared_ptr<ReplayFile> file_;
  std::vector<std::uint64_t> hashes_;
  std::vector<Ref<GameObject>> cars_;
  Ref<GameObject> racing_;
  SubscriptionId inputSubscription_ = 0;
  bool subscribed_ = false;
  Ref<RaceSession> session_;
  std::uint64_t blockHash_ = 0;
  /// The bindings the frames so far were read with.
  progress::ControlBindings bindings_;
};

}  // namespace rv::race
