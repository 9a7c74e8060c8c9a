#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/replay/ReplayFile.h"
#include "progress/ControlBindings.h"

#include "progress/RaceRequest.h"
#include "progress/RaceResult.h"

namespace rv::progress {

/// What the game carries from one screen to the next, for as long as it runs: the race asked for and
/// the last race's result. Owned by the game (one per run, kept across scene loads); components reach
/// it through Current(), which is null outside a game (a scene put together by hand in a test).
class GameSession {
 public:
  GameSession() = default;
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  /// The player's controls in force: the settings change them, races read them.
  ControlBindings bindings = ControlBindings::Defaults();

  /// The running game's session, or nullptr.
  static GameSession* Current();
  /// Made current by the game while it runs; nullptr when it ends.
  static void SetCurrent(GameSession* session);
  /// The running game's race request and last result; nullptr outside a game or when there is none.
  static const RaceRequest* CurrentRequest();
  static const RaceResult* CurrentResult();

  /// The car chosen in the garage this run, 0 before one was: the level screens' requests race it.
  void ChooseCar(int garagePosition) { car_ = garagePosition; }
  int ChosenCar() const { return car_; }

  /// Asks for a race: the next race scene built races it.
  void RequestRace(const RaceRequest& request) { request_ = request; }
  /// What a level screen asks for: level `level` with the car chosen in the garage, its own laps.
  /// Nothing happens outside a game.
  static void RequestLevel(int level);
  /// The race last asked for, if any; it stays after the race, so RETRY and a restart race it again.
  const std::optional<RaceRequest>& Request() const { return request_; }
  void ForgetRequest() { request_.reset(); }

  /// Kept as the race ends; replaces the one before.
  void Finish(const RaceResult& result) { result_ = result; }
  /// The last race's result; none before a race has finished in this run.
  const std::optional<RaceResult>& LastResult() const { return result_; }
  void ForgetResult() { result_.reset(); }

  /// The race recorder's, across scene loads: the recording of the race running or last run (what a
  /// playback compares with), the file it was kept as ("" when it was not kept), a playback a screen
  /// asked for, and whether the screen now opening is the one a playback was watched from, shown
  /// again once it was over.
  struct Recordings {
    std::shared_ptr<const ReplayFile> latest;
    std::string saved;
    std::string watch;
    bool backFromWatch = false;
  };
  Recordings& recordings() { return recordings_; }

 private:
  int car_ = 0;
  std::optional<RaceRequest> request_;
  std::optional<RaceResult> result_;
  Recordings recordings_;
};

}  // namespace rv::progress
