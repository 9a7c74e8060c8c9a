/*
 * Scales the turn by frame time: at speed 10, a 0.02-second frame turns 0.2 degrees.
 */
#include "garage/TurntableSpin.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace rv::garage {

void TurntableSpin::Update() {
  transform().Rotate(glm::vec3(0.0f, 1.0f, 0.0f), speed * Time::DeltaTime(), Space::Self);
}

}  // namespace rv::garage
