#include "platform/racing/RaceGate.h"

#include <string>

#include "platform/core/Collider.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/racing/RaceTracker.h"

namespace rv {

void RaceGate::OnTriggerEnter(Collider& other) {
  if (!tracker) {
    tracker = world().FindObjectOfType<RaceTracker>();
    if (!tracker) {
      return;  // a track without positioning (a test scene): the game's own triggers still work
    }
  }
  if (kind == Kind::Finish) {
    tracker->FinishEntered(other);
    return;
  }
  if (number < 1) {
    Log::Warning("RaceGate on '" + gameObject().Name() + "': checkpoint number " + std::to_string(number) +
                 " is not 1 or more; the entry is ignored");
    return;
  }
  tracker->CheckpointEntered(other, number, armsLap);
}

}  // namespace rv
