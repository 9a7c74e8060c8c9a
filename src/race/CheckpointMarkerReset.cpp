/*
 * Reactivates each listed marker object, in list order, when the player enters the trigger; other
 * colliders are ignored.
 */
#include "race/CheckpointMarkerReset.h"

#include <stdexcept>
#include <string>

#include "platform/core/Collider.h"
#include "race/RacerSlots.h"

namespace rv::race {

void CheckpointMarkerReset::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag(RacerSlots::kPlayerTag)) {
    return;
  }
  for (std::size_t i = 0; i < CheckPoints.size(); ++i) {
    GameObject* marker = CheckPoints[i].Get();
    // With entry 2 missing, entries 0 and 1 are already active when this throws.
    if (marker == nullptr) {
      throw std::runtime_error("ResetCCC on '" + gameObject().Name() + "': CheckPoints entry " +
                               std::to_string(i) + " is missing");
    }
    marker->SetActive(true);
  }
}

}  // namespace rv::race
