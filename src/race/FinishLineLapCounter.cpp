#include "race/FinishLineLapCounter.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "progress/ProgressKeys.h"
#include "race/RaceClock.h"
#include "race/RaceStandings.h"
#include "race/RacerSlots.h"

namespace rv::race {
namespace {

constexpr int kFinishingLap = 3;
// In a scene put together by hand, the race scenes at build positions 3 to 6 are levels 1 to 4.
constexpr int kFirstTimedBuildIndex = 3;

}  // namespace

void FinishLineLapCounter::DescribeOperations(Ops<FinishLineLapCounter>& ops) {
  ops.Add("LevelComplete", &FinishLineLapCounter::LevelComplete);
}

RaceClock& FinishLineLapCounter::Clock() {
  RaceClock* clock = RaceClock::LiveInstance();
  if (clock == nullptr) {
    throw std::runtime_error("FinishLiner: no race clock is registered in this race");
  }
  return *clock;
}

void FinishLineLapCounter::Start() {
  RaceNow = true;
  OpponentArmed.fill(true);
}

void FinishLineLapCounter::OnTriggerEnter(Collider& other) {
  const int slot = RacerSlots::SlotOfTag(other.gameObject().Tag());
  if (slot < 0) {
    return;
  }
  if (slot == RacerSlots::kPlayer) {
    if (RaceNow) {
      RaceNow = false;
      RaceStandings::laps[RacerSlots::kPlayer] += 1;
    }
    if (RaceStandings::laps[RacerSlots::kPlayer] == kFinishingLap) {
      RaceClock& clock = Clock();
      clock.player_Timer = clock.RemainingTime;
    }
    // Levels 1 to 4 keep the player's time under the timer tracks 1 to 4.
    const int track =
        level > 0 ? level : GetActiveScene().buildIndex - kFirstTimedBuildIndex + progress::kFirstTimerTrack;
    if (track >= progress::kFirstTimerTrack && track <= progress::kLastTimerTrack) {
      const float wholeSeconds = std::floor(Clock().RemainingTime);
      progress::PlayerTimerTrackKey(track).Set(wholeSeconds * 1000.0f);
    }
    return;
  }
  // Like the player's, an opponent's lap counts once it has been round: a car pushed back out over
  // the line, or one that backs out and drives over it again, must not gain a lap.
  bool& armed = OpponentArmed[static_cast<std::size_t>(slot)];
  if (!armed) {
    return;
  }
  armed = false;
  int& laps = RaceStandings::LapOf(slot);
  laps += 1;
  if (laps == kFinishingLap) {
    RaceClock& clock = Clock();
    clock.EnemyTimer(slot) = clock.RemainingTime;
  }
}

void FinishLineLapCounter::Update() {
  if (RaceStandings::laps[RacerSlots::kPlayer] == kFinishingLap && !Laps3) {
    Laps3 = true;
    if (GameObject* controls = controlsCanvas.Get()) {
      controls->SetActive(false);
    } else {
      // Only the controls stay on screen; the race must still end.
      Log::Error("FinishLiner has no controlsCanvas to hide");
    }
    StartRoutine(OnGameComplete(), "OnGameComplete");
  } else if (RaceStandings::laps[RacerSlots::kPlayer] == 2 && !Laps2) {
    Laps2 = true;
  }
}

Routine FinishLineLapCounter::OnGameComplete() {
  co_await WaitForSeconds{0.1};
  LevelComplete();
}

void FinishLineLapCounter::LevelComplete() {
  RaceClock& clock = Clock();
  clock.VehicleAssignTime();
  clock.AssignGamePosition();
  if (!LoadScene("Complete")) {
    // Stopping time with no completion screen to come would leave the player in a frozen race.
    throw std::runtime_error("FinishLiner: the scene \"Complete\" cannot be loaded");
  }
  Time::SetTimeScale(0.0f);
}

}  // namespace rv::race
