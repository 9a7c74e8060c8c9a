#include "content/RaceRecording.h"

#include "platform/core/World.h"
#include "race/RaceRecorder.h"

namespace rv::content {

void AddRaceRecording(World& world, const TrackLayout& /*track*/) {
  world.CreateObject("RaceRecorder")->AddComponent<race::RaceRecorder>();
}

}  // namespace rv::content
