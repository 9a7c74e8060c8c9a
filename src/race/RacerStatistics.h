#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/racing/RacePosition.h"

namespace rv::race {

/// A car's entry for the standings board (name and 1-based rank, from the race positioning package)
/// and its wrong-way flag, which the numbered checkpoints set on the player's car.
class RacerStatistics final : public Component {
  RV_COMPONENT_NAMED(RacerStatistics, "StatisticsTest")

 public:
  /// Name on the standings board; the board also finds the player's row by it.
  std::string racerName;
  /// The car's model name; nothing reads it.
  std::string vehicleName;
  bool PlayerOnWrongWay = false;
  /// 1-based place, refreshed every frame.
  int rank = 0;
  /// The position component on this car, found at start-up.
  Ref<RacePosition> racePosition;

 protected:
  void Start() override;
  void Update() override;

 private:
  /// Shows the race screen's wrong-way image exactly while this car's flag is set. Only the player's
  /// car does this: with every car writing the one image, the opponents (whose flag is never set)
  /// would hide it again in the same frame, depending on which car happened to run last.
  void CheckWrongWay();
};

}  // namespace rv::race
