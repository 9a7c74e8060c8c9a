/*
 * Turns entries into the finish trigger into lap reports for the race session, and the session's
 * finished state into the end of the race. OnTriggerEnter only reports and stores the player's
 * time; Update polls the session and starts a routine that, after a short wait, settles the
 * clock's results, loads the completion scene and stops time.
 */
#include "race/FinishLineLapCounter.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "progress/ProgressKeys.h"
#include "race/RaceClock.h"
#include "race/RaceSession.h"
#include "race/RacerSlots.h"

namespace rv::race {

void FinishLineLapCounter::DescribeOperations(Ops<FinishLineLapCounter>& ops) {
  ops.Add("LevelComplete", &FinishLineLapCounter::LevelComplete);
}

void FinishLineLapCounter::OnTriggerEnter(Collider& other) {
  const int slot = RacerSlots::SlotOfTag(other.gameObject().Tag());
  if (slot < 0) {
    return;
  }
  RaceSession& session = RaceSession::In(world());
  session.ReportFinishLine(slot);
  if (slot != RacerSlots::kPlayer) {
    return;
  }
  RaceClock* clock = session.Clock();
  if (clock == nullptr) {
    throw std::runtime_error("FinishLiner: no race clock is registered in this race");
  }
  // Levels 1 to 4 keep the player's time under the timer tracks 1 to 4, at every entry.
  const int track = level > 0 ? level : session.level;
  if (track >= progress::kFirstTimerTrack && track <= progress::kLastTimerTrack) {
    // The fraction is dropped before scaling, so a RemainingTime of 83.7 is stored as 83000.
    const float wholeSeconds = std::floor(clock->RemainingTime);
    progress::PlayerTimerTrackKey(track).Set(wholeSeconds * 1000.0f);
  }
}

void FinishLineLapCounter::Update() {
  if (RaceSession::In(world()).PlayerFinished() && !Laps3) {
    // Set before the routine starts, because PlayerFinished is polled again on later frames and
    // would otherwise start a second ending.
    Laps3 = true;
    if (GameObject* controls = controlsCanvas.Get()) {
      controls->SetActive(false);
    } else {
      // Only the controls stay on screen; the race must still end.
      Log::Error("FinishLiner has no controlsCanvas to hide");
    }
    StartRoutine(OnGameComplete(), "OnGameComplete");
  }
}

Routine FinishLineLapCounter::OnGameComplete() {
  co_await WaitForSeconds{0.1};
  LevelComplete();
}

void FinishLineLapCounter::LevelComplete() {
  RaceSession& session = RaceSession::In(world());
  RaceClock* clock = session.Clock();
  if (clock == nullptr) {
    throw std::runtime_error("FinishLiner: no race clock is registered in this race");
  }
  clock->VehicleAssignTime();
  clock->AssignGamePosition();
  // The load comes before Finish and the time stop, so when it fails the exception leaves the
  // session unfinished and time running.
  if (!LoadScene("Complete")) {
    // Stopping time with no completion screen to come would leave the player in a frozen race.
    throw std::runtime_error("FinishLiner: the scene \"Complete\" cannot be loaded");
  }
  session.Finish();
  Time::SetTimeScale(0.0f);
}

}  // namespace rv::race
