/*
 * Refreshes the car's rank from its RacePosition each frame, then, for a car listed in the scene's
 * RaceStandings, passes on the wrong-way flag that RacerCheckPoints sets.
 */
#include "race/RacerStatistics.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Require.h"
#include "race/RaceStandings.h"

namespace rv::race {

void RacerStatistics::Start() {
  racePosition = GetComponent<RacePosition>();
}

void RacerStatistics::Update() {
  const RacePosition* position = racePosition.Get();
  if (position == nullptr) {
    throw std::runtime_error("StatisticsTest on '" + gameObject().Name() + "' has no RacePosition");
  }
  // CurrentPosition counts from 0, so the leader's 0 becomes rank 1.
  rank = position->CurrentPosition() + 1;
  CheckWrongWay();
}

void RacerStatistics::CheckWrongWay() {
  RaceStandings* manager = FindObjectOfType<RaceStandings>();
  if (manager == nullptr) {
    throw std::runtime_error("no RaceManger in the scene for the wrong-way image");
  }
  // Matched by object identity, so this component must sit on the very object listed in
  // VehiclePlayers, not on a child of it.
  const GameObject* self = &gameObject();
  const bool isPlayerCar = std::any_of(manager->VehiclePlayers.begin(), manager->VehiclePlayers.end(),
                                       [self](const Ref<GameObject>& car) { return car.Get() == self; });
  if (!isPlayerCar) {
    return;
  }
  GameObject* image = &Require(manager->WrongWayImage, RaceStandings::kTypeName, "WrongWayImage");
  image->SetActive(PlayerOnWrongWay);
}

}  // namespace rv::race
