/*
 * Answers the player's entry into a marker with its chime and a delayed call, made by name, that
 * deactivates the object.
 */
#include "race/CheckPoints.h"

#include <stdexcept>

#include "platform/core/Collider.h"
#include "race/RacerSlots.h"

namespace rv::race {

// This text must match the one given to Invoke.
void CheckPoints::DescribeOperations(Ops<CheckPoints>& ops) {
  ops.Add("gameobjectfalse", &CheckPoints::gameobjectfalse);
}

void CheckPoints::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag(RacerSlots::kPlayerTag)) {
    return;
  }
  AudioSource* source = aud.Get();
  if (source == nullptr) {
    throw std::runtime_error("checkpoint marker '" + gameObject().Name() + "' has no sound source");
  }
  source->Play();
  Invoke("gameobjectfalse", 0.3f);
}

void CheckPoints::gameobjectfalse() {
  gameObject().SetActive(false);
}

}  // namespace rv::race
