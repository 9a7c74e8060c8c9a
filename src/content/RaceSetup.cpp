/*
 * Settles a race's car, laps and driving choices before its scene is built. A request made for the
 * same level decides the car and laps; without one the saved car races over the default laps.
 */
#include "content/RaceSetup.h"

#include "platform/core/Log.h"
#include "race/SelectedCar.h"

namespace rv::content {

std::string RaceSceneName(int level) {
  return "Gameplay" + std::to_string(level);
}

RaceSetup ResolveRaceSetup(const TrackLayout& track, int level, const progress::RaceRequest* request) {
  RaceSetup setup;
  // Only the address is kept, so the caller's track must outlive the setup.
  setup.track = &track;
  setup.level = level;
  // The player's choices as they stand now: a change reaches the next race built, never this one.
  setup.choices = progress::DrivingChoices::Current();
  if (request != nullptr && request->level == level) {
    // Position 0 in a request means the saved car.
    if (request->garagePosition == 0) {
      setup.garagePosition = race::SelectedCar::GaragePosition("RaceScene");
    } else if (request->garagePosition >= 1 && request->garagePosition <= race::SelectedCar::kGarageSize) {
      setup.garagePosition = request->garagePosition;
    } else {
      Log::Warning("RaceScene: the race asked for garage position " + std::to_string(request->garagePosition) +
                   "; racing with garage position 1");
    }
    // Laps outside the range leave the default kLevelLaps in place.
    if (request->laps >= progress::RaceRequest::kFewestLaps && request->laps <= progress::RaceRequest::kMostLaps) {
      setup.laps = request->laps;
    }
    return setup;
  }
  setup.garagePosition = race::SelectedCar::GaragePosition("RaceScene");
  return setup;
}

}  // namespace rv::content
