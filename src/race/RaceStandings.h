#pragma once

#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "race/RacerSlots.h"

namespace rv::race {

class RacerStatistics;

/// The standings component, one per race scene. At start-up it puts the car chosen in the garage on
/// the track, collects the numbered checkpoints in order and gives every car a map marker; every
/// frame it redraws the standings board, the lap indicator and the wrong-way indicator from the race's
/// session, which holds the racers' laps and checkpoints.
class RaceStandings : public Component {
  RV_COMPONENT_NAMED(RaceStandings, "RaceManger")

 public:
  static void DescribeOperations(Ops<RaceStandings>& ops);
  static void DescribeRequired(Required<RaceStandings>& required);

  /// One car per garage position, entry k - 1 for position k; all inactive in the scene.
  std::vector<Ref<GameObject>> VehiclePlayers;
  /// The five opponents, entry n - 1 for racer slot n.
  std::vector<Ref<GameObject>> VehicleEnemies;
  /// Position-number column of the standings board, row 0 at the top.
  std::vector<Ref<Text>> RacerPosition = std::vector<Ref<Text>>(6);
  /// Name column, same rows.
  std::vector<Ref<Text>> RacerName = std::vector<Ref<Text>>(6);
  /// The numbered checkpoints in ascending number, filled at start-up.
  std::vector<Ref<GameObject>> RaceCheckpoints;
  /// Lap total shown by the lap indicator; 0 shows the race's own, its laps less the crossing at the
  /// start (the race itself ends on its last counted crossing).
  int maxLaps = 0;
  int checkpointsPerLap = 10;
  /// The garage position the race runs with, handed over by the scene builder; 0 reads
  /// "SelectedPlayerCar" at start-up.
  int garagePosition = 0;

  /// Lap check value of each racer slot (RacerSlots: 0 the player): its lap count times
  /// checkpointsPerLap times 100.
  std::array<int, RacerSlots::kCount> lapChecks{};
  /// Board row (1 to 6) on which the slot's name stood at the last redraw; 0 before the first. Only
  /// the player's is kept up; the others are zeroed at start-up and left so.
  std::array<int, RacerSlots::kCount> boardRows{};

  /// Held for the scene; not written here.
  Ref<Text> PositionIndicator;
  Ref<Text> LapIndicator;
  Ref<GameObject> WrongwayIndicator;
  /// Shown and hidden by the player car's RacerStatistics; only held here.
  Ref<GameObject> WrongWayImage;
  /// Templates of the map markers (each with a MapMarker).
  Ref<GameObject> playerPointer;
  Ref<GameObject> opponentPointer;

  void Update_RacerLaps();
  void Update_RacerPosition();
  void UI_Laps();
  void CheckForWrongWay();

 protected:
  void Start() override;
  void Update() override;

 private:
  void ResetRaceData();
  int GetLapCheckValue(int lap) const;
  GameObject& PlayerCar() const;
  static RacerStatistics& StatisticsOf(const Ref<GameObject>& car, const char* what);

  // The garage position this race runs with, fixed at start-up.
  int selected_ = 1;
  // A start-up that failed half way is tried again next frame; these keep the retry from reading the
  // car again or making a second set of markers.
  bool reset_ = false;
  bool playerMarkerMade_ = false;
  std::size_t opponentMarkersMade_ = 0;
};

}  // namespace rv::race
