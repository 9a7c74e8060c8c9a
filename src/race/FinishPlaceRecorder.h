#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/racing/RaceLap.h"

namespace rv::race {

/// Watches the racing car's lap component and, once the race positioning package reports it finished,
/// hands its finishing place to the race's session, which stores it as "plrPosition".
class FinishPlaceRecorder : public Component {
  RV_COMPONENT_NAMED(FinishPlaceRecorder, "FinishLine")

 public:
  /// The lap component of the car that races, found at start-up.
  Ref<RaceLap> lapscript;
  /// The player cars in garage order, entry k - 1 for garage position k.
  std::vector<Ref<GameObject>> Cars;
  /// The garage position the race runs with, handed over by the scene builder; 0 reads
  /// "SelectedPlayerCar" at start-up.
  int garagePosition = 0;

 protected:
  void Start() override;
  void Update() override;

 private:
  // The garage position, read once: a start-up retried after a scene fault warns only once.
  int selected_ = 0;
};

}  // namespace rv::race
