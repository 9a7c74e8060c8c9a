#pragma once

#include <cstddef>
#include <string>

#include "content/TrackLayout.h"
#include "progress/DrivingChoices.h"
#include "progress/RaceRequest.h"

namespace rv::content {

/// What one race runs with: settled once when its scene is built, from the race request (or, for a
/// race scene loaded by name with none, the saved progress), and handed to the components that need
/// it, so that none of them reads the store for it.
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
  /// Counted crossings of the finish line that end a racer's race (the first is the one from the
  /// grid): the race's lap count, held here and nowhere else.
  int laps = progress::RaceRequest::kLevelLaps;

  /// The racing car's entry in every list of garage cars.
  std::size_t CarIndex() const { return static_cast<std::size_t>(garagePosition - 1); }
};

/// The name of the race scene of `level`: "Gameplay1" to "Gameplay10".
std::string RaceSceneName(int level);

/// The setup of a race of `level` on `track`. Its car and laps are those of `request` when one is
/// given for this level; otherwise the car is "SelectedPlayerCar" (absent or outside 1 to 6 races
/// garage position 1 with one warning) and the laps the level's own. A request's car or laps out of
/// range are treated the same way.
RaceSetup ResolveRaceSetup(const TrackLayout& track, int level, const progress::RaceRequest* request = nullptr);

}  // namespace rv::content
