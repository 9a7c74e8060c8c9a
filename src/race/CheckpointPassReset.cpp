/*
 * Sets the pass count of each listed checkpoint to zero, in list order, when the player enters the
 * trigger.
 */
#include "race/CheckpointPassReset.h"

#include <stdexcept>
#include <string>

#include "platform/core/Collider.h"
#include "race/RacerSlots.h"

namespace rv::race {

void CheckpointPassReset::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag(RacerSlots::kPlayerTag)) {
    return;
  }
  for (std::size_t i = 0; i < RacerCheckPoints.size(); ++i) {
    auto* checkpoint = RacerCheckPoints[i].Get();
    // A missing entry stops the loop: counters before it are already zero, later ones keep their
    // value.
    if (checkpoint == nullptr) {
      throw std::runtime_error("ResetChecks on '" + gameObject().Name() + "': RacerCheckPoints entry " +
                               std::to_string(i) + " is missing");
    }
    checkpoint->count = 0;
  }
}

}  // namespace rv::race
