/*
 * Turns race state held elsewhere into what the player sees, and decides no result itself. Start
 * must succeed first: it fixes the garage position that PlayerCar looks up from then on, and fills
 * the sorted checkpoint list that the wrong-way check indexes. After that Update pulls fresh
 * values each frame, laps and last checkpoint from RaceSession and names and ranks from the cars'
 * RacerStatistics, and writes them to labels and the indicator. A missing car, label, checkpoint
 * or component ends the step with an exception that names the culprit.
 */
#include "race/RaceStandings.h"

#include <algorithm>
#include <glm/glm.hpp>
#include <stdexcept>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Require.h"
#include "platform/racing/MapMarker.h"
#include "race/FixedArrays.h"
#include "race/RaceSession.h"
#include "race/RacerSlots.h"
#include "race/RacerStatistics.h"
#include "race/SelectedCar.h"

namespace rv::race {
namespace {

constexpr Color kPlayerRow{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kOtherRow{1.0f, 1.0f, 1.0f, 1.0f};

// Looks for the MapMarker on the copy rather than the template, because the copy is what gets the
// target. A copy without one is destroyed before the throw; otherwise each retried start-up would
// leave another stray object in the scene.
MapMarker& MarkerFor(const Ref<GameObject>& pointer, const char* field, GameObject* target) {
  const GameObject* templ = &Require(pointer, RaceStandings::kTypeName, field);
  GameObject* copy = Instantiate(*templ);
  MapMarker* marker = copy->GetComponent<MapMarker>();
  if (marker == nullptr) {
    Destroy(copy);
    throw std::runtime_error(std::string("RaceManger's ") + field + " '" + templ->Name() +
                             "' has no MapMarker");
  }
  marker->SetTarget(target);
  return *marker;
}

}  // namespace

// These are the steps Update runs. Apart from what Start prepared, each fetches its own inputs, so
// one can be run without the others.
void RaceStandings::DescribeOperations(Ops<RaceStandings>& ops) {
  ops.Add("Update_RacerLaps", &RaceStandings::Update_RacerLaps);
  ops.Add("Update_RacerPosition", &RaceStandings::Update_RacerPosition);
  ops.Add("UI_Laps", &RaceStandings::UI_Laps);
  ops.Add("CheckForWrongWay", &RaceStandings::CheckForWrongWay);
}

void RaceStandings::DescribeRequired(Required<RaceStandings>& required) {
  required.Add("VehiclePlayers", &RaceStandings::VehiclePlayers);
  required.Add("VehicleEnemies", &RaceStandings::VehicleEnemies);
  required.Add("RacerPosition", &RaceStandings::RacerPosition);
  required.Add("RacerName", &RaceStandings::RacerName);
  required.Add("LapIndicator", &RaceStandings::LapIndicator);
  required.Add("WrongwayIndicator", &RaceStandings::WrongwayIndicator);
  required.Add("playerPointer", &RaceStandings::playerPointer);
  required.Add("opponentPointer", &RaceStandings::opponentPointer);
}

void RaceStandings::ResetRaceData() {
  lapChecks.fill(0);
  boardRows.fill(0);
}

// Steps that must happen once are guarded by flags, and the rest can be repeated harmlessly when a
// failed start-up runs again.
void RaceStandings::Start() {
  if (!reset_) {
    ResetRaceData();
    selected_ = SelectedCar::GivenOrStored(garagePosition, "RaceManger");
    // Set last, so if either call above throws, the next try does both again.
    reset_ = true;
  }

  GameObject& car = PlayerCar();
  car.SetActive(true);

  // Emptied first, or a repeated start-up would list every checkpoint twice and shift the indices
  // CheckForWrongWay relies on.
  RaceCheckpoints.clear();
  for (GameObject* checkpoint : world().FindAllByTag(RacerSlots::kCheckpointTag)) {
    RaceCheckpoints.emplace_back(checkpoint);
  }
  FixedArrays::SortArray(RaceCheckpoints);

  if (!playerMarkerMade_) {
    MarkerFor(playerPointer, "playerPointer", &car);
    playerMarkerMade_ = true;
  }
  // The counter moves on only after a marker is made. If entry 2 throws, entries 0 and 1 keep
  // theirs and the retry resumes at 2.
  for (; opponentMarkersMade_ < VehicleEnemies.size(); ++opponentMarkersMade_) {
    MarkerFor(opponentPointer, "opponentPointer", VehicleEnemies[opponentMarkersMade_].Get());
  }
}

// None of these steps reads what another writes, but a throw in one skips those after it for this
// frame.
void RaceStandings::Update() {
  Update_RacerLaps();
  Update_RacerPosition();
  UI_Laps();
  CheckForWrongWay();
}

// Lap 2 with 10 checkpoints per lap gives 2 * 10 * 100 = 2000.
int RaceStandings::GetLapCheckValue(int lap) const {
  // 32-bit arithmetic that wraps like the rest of the game's integers, without overflow being undefined.
  return static_cast<int>(static_cast<unsigned>(lap) * static_cast<unsigned>(checkpointsPerLap) * 100u);
}

void RaceStandings::Update_RacerLaps() {
  const RaceSession& session = RaceSession::In(world());
  for (std::size_t slot = 0; slot < lapChecks.size(); ++slot) {
    lapChecks[slot] = GetLapCheckValue(session.LapsOf(static_cast<int>(slot)));
  }
}

GameObject& RaceStandings::PlayerCar() const {
  // Position 1 is index 0. A position of 0 or less wraps to a huge unsigned index, so the one size
  // check below rejects it too.
  const auto index = static_cast<std::size_t>(selected_ - 1);
  if (index >= VehiclePlayers.size()) {
    throw std::runtime_error("RaceManger: VehiclePlayers has " + std::to_string(VehiclePlayers.size()) +
                             " cars, none for garage position " + std::to_string(selected_));
  }
  GameObject* car = VehiclePlayers[index].Get();
  if (car == nullptr) {
    throw std::runtime_error("RaceManger: VehiclePlayers entry " + std::to_string(index) + " is missing");
  }
  return *car;
}

RacerStatistics& RaceStandings::StatisticsOf(const Ref<GameObject>& car, const char* what) {
  const GameObject* object = car.Get();
  if (object == nullptr) {
    throw std::runtime_error(std::string("RaceManger: ") + what + " is missing");
  }
  RacerStatistics* stats = object->GetComponent<RacerStatistics>();
  if (stats == nullptr) {
    throw std::runtime_error(std::string("RaceManger: ") + what + " '" + object->Name() +
                             "' has no StatisticsTest");
  }
  return *stats;
}

// Gathers the player and the first five opponents, sorts them by rank and writes one per board
// row. Ranks are taken as the statistics give them, not worked out here.
void RaceStandings::Update_RacerPosition() {
  struct Entry {
    // Points into the car's RacerStatistics, so an entry is good only within this call.
    const std::string* name;
    int rank;
  };
  GameObject& car = PlayerCar();
  const RacerStatistics* playerStats = car.GetComponent<RacerStatistics>();
  if (playerStats == nullptr) {
    throw std::runtime_error("RaceManger: player car '" + car.Name() + "' has no StatisticsTest");
  }
  const std::string& playerName = playerStats->racerName;

  if (VehicleEnemies.size() < RacerSlots::kOpponents) {
    throw std::runtime_error("RaceManger: VehicleEnemies holds " + std::to_string(VehicleEnemies.size()) +
                             " cars, fewer than 5");
  }
  std::array<Entry, RacerSlots::kCount> entries{};
  entries[0] = {&playerStats->racerName, playerStats->rank};
  static constexpr const char* kOpponentNames[RacerSlots::kOpponents] = {
      "VehicleEnemies entry 0", "VehicleEnemies entry 1", "VehicleEnemies entry 2", "VehicleEnemies entry 3",
      "VehicleEnemies entry 4"};
  for (std::size_t n = 0; n < RacerSlots::kOpponents; ++n) {
    const RacerStatistics& stats = StatisticsOf(VehicleEnemies[n], kOpponentNames[n]);
    entries[n + 1] = {&stats.racerName, stats.rank};
  }
  // Stable, so cars of equal rank keep slot order, the player ahead of the opponents, and their
  // rows do not swap from frame to frame.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.rank < b.rank; });

  if (RacerName.size() < RacerSlots::kCount || RacerPosition.size() < RacerSlots::kCount) {
    throw std::runtime_error("RaceManger: the standings board needs 6 RacerName and 6 RacerPosition labels");
  }
  for (std::size_t r = 0; r < RacerSlots::kCount; ++r) {
    Text* name = RacerName[r].Get();
    Text* position = RacerPosition[r].Get();
    if (name == nullptr || position == nullptr) {
      throw std::runtime_error("RaceManger: standings row " + std::to_string(r) + " has no label");
    }
    name->text = *entries[r].name;
    // Prints the rank itself, not the row number: two cars with rank 2 both show 2.
    position->text = std::to_string(entries[r].rank);
    // Sorting has lost the slots, so the player's row is recognised by its name.
    const bool isPlayer = *entries[r].name == playerName;
    name->color = position->color = isPlayer ? kPlayerRow : kOtherRow;
    if (isPlayer) {
      boardRows[RacerSlots::kPlayer] = static_cast<int>(r) + 1;
    }
  }
}

void RaceStandings::UI_Laps() {
  Text* label = &Require(LapIndicator, kTypeName, "LapIndicator");
  const RaceSession& session = RaceSession::In(world());
  // With a session of 4 laps and maxLaps 0, the label reads "0/3" on the grid and "1/3" after the
  // first counted crossing.
  const int shown = maxLaps > 0 ? maxLaps : session.laps - 1;
  label->text = std::to_string(session.LapsOf(RacerSlots::kPlayer)) + "/" + std::to_string(shown);
}

void RaceStandings::CheckForWrongWay() {
  // Checkpoint number n is expected at index n - 1 of the sorted list: number 3 gives index 2.
  // Before the first checkpoint the number is 0, which is held at index 0, so the car is compared
  // with checkpoint 1. An empty list throws.
  const int i = std::max(RaceSession::In(world()).CheckpointOf(RacerSlots::kPlayer) - 1, 0);
  if (static_cast<std::size_t>(i) >= RaceCheckpoints.size()) {
    throw std::runtime_error("RaceManger: checkpoint " + std::to_string(i + 1) + " is not among the " +
                             std::to_string(RaceCheckpoints.size()) + " numbered checkpoints");
  }
  const GameObject* checkpoint = RaceCheckpoints[static_cast<std::size_t>(i)].Get();
  if (checkpoint == nullptr) {
    throw std::runtime_error("RaceManger: numbered checkpoint " + std::to_string(i + 1) + " is gone");
  }
  GameObject* indicator = &Require(WrongwayIndicator, kTypeName, "WrongwayIndicator");
  // The sign tells whether the headings are more than 90 degrees apart: the same heading gives a
  // positive value, the opposite a negative one. Exactly side-on gives 0 and keeps the indicator
  // hidden. Only direction counts here, not position or speed.
  const float d = glm::dot(checkpoint->transform().Forward(), PlayerCar().transform().Forward());
  indicator->SetActive(d < 0.0f);
}

}  // namespace rv::race
