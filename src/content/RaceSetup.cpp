#include "content/RaceSetup.h"

#include "race/SelectedCar.h"

namespace rv::content {

RaceSetup ResolveRaceSetup(const TrackLayout& track, int level) {
  RaceSetup setup;
  setup.track = &track;
  setup.level = level;
  setup.garagePosition = race::SelectedCar::GaragePosition("RaceScene");
  setup.choices = progress::DrivingChoices::Current();
  return setup;
}

}  // namespace rv::content
