/*
 * Plays a marker's chime when the player enters it and schedules, by operation name, the call that
 * deactivates the object.
 */
#include "race/CheckpointMarker.h"

#include <stdexcept>

#include "platform/core/Collider.h"
#include "race/RacerSlots.h"

namespace rv::race {

void CheckpointMarker::DescribeOperations(Ops<CheckpointMarker>& ops) {
  ops.Add("gameobjectfalse", &CheckpointMarker::gameobjectfalse);
}

void CheckpointMarker::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag(RacerSlots::kPlayerTag)) {
    return;
  }
  // Checked before anything else happens, so without a source nothing is scheduled.
  AudioSource* source = aud.Get();
  if (source == nullptr) {
    throw std::runtime_error("checkpoint marker '" + gameObject().Name() + "' has no sound source");
  }
  source->Play();
  Invoke("gameobjectfalse", 0.3f);
}

void CheckpointMarker::gameobjectfalse() {
  gameObject().SetActive(false);
}

}  // namespace rv::race
