/*
 * Polls the player's lap count and, the first time it equals the last lap, shows the banner, plays
 * the sound and notes the game time by which later frames hide the banner.
 */
#include "race/FinalLapCue.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "race/RaceSession.h"

namespace rv::race {

void FinalLapCue::Start() {
  if (GameObject* b = banner.Get()) {
    b->SetActive(false);
  }
}

void FinalLapCue::Update() {
  GameObject* b = banner.Get();
  const RaceSession& session = RaceSession::In(world());
  // With finalLap at 0 and a race of 3 laps, the cue fires at a count of 2.
  const int last = finalLap > 0 ? finalLap : session.laps - 1;
  if (!shown_ && session.LapsOf(RacerSlots::kPlayer) == last) {
    shown_ = true;
    shownAt_ = Time::GameTime();
    if (b != nullptr) {
      b->SetActive(true);
    }
    if (AudioSource* source = audio.Get(); source != nullptr && clip != nullptr) {
      source->PlayOneShot(clip);
    }
    Log::Info("FINAL LAP");
    return;
  }
  if (shown_ && b != nullptr && b->ActiveSelf() && Time::GameTime() - shownAt_ >= showSeconds) {
    b->SetActive(false);
  }
}

}  // namespace rv::race
