#pragma once

#include "content/RaceSetup.h"

namespace rv {
class World;
}

namespace rv::content {

/// The race's recorder, and the ghost of the track's best lap with its recorder: made once the rest of
/// the race scene stands, so the recording starts from the set-up the race's start-up sees.
void AddRaceRecording(World& world, const RaceSetup& setup);

}  // namespace rv::content
