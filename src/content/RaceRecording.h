#pragma once

#include "content/TrackLayout.h"

namespace rv {
class World;
}

namespace rv::content {

/// The race's recorder, and the ghost of the track's best lap with its recorder: made once the rest of
/// the race scene stands, so the recording starts from the set-up the race's start-up sees.
void AddRaceRecording(World& world, const TrackLayout& track);

}  // namespace rv::content
