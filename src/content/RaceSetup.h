#pragma once

#include <cstddef>

#include "content/TrackLayout.h"
#include "progress/DrivingChoices.h"

namespace rv::content {

/// What one race runs with: settled once when its scene is built, from the scene and the saved
/// progress, and handed to the components that need it, so that none of them reads the store for it.
struct RaceSetup {
  /// The track raced on; never null in a setup made by `ResolveRaceSetup`.
  const TrackLayout* track = nullptr;
  /// The race scene's level, 1 to 10; 0 for a track that is no level (a test loop).
  int level = 0;
  /// The garage position of the car that races, 1 to 6.
  int garagePosition = 1;
  /// The field's difficulty and the player's driving assists, as the player had them set when the
  /// race was built.
  progress::DrivingChoices choices;

  /// The racing car's entry in every list of garage cars.
  std::size_t CarIndex() const { return static_cast<std::size_t>(garagePosition - 1); }
};

/// The setup of a race of `level` on `track`, its car from "SelectedPlayerCar". This is the one
/// place a race checks that key: absent or outside 1 to 6 races garage position 1 with one warning.
RaceSetup ResolveRaceSetup(const TrackLayout& track, int level);

}  // namespace rv::content
