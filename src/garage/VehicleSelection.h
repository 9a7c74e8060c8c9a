#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::garage {

/// The garage scene's component: one of six cars on display at a time, stepped through with arrows,
/// unlocked with coins or ads, and handed to the race through "SelectedPlayerCar".
///
/// For now it holds what the garage follow camera reads; the paging, unlocking and buttons come with
/// the rest of the garage. Fields keep the order in which the garage declares them.
class VehicleSelection : public Component {
  RV_COMPONENT(VehicleSelection)

 public:
  /// The garage component while the garage is loaded: set when it starts, cleared when it is
  /// destroyed, so that nothing reads a garage that is gone.
  inline static VehicleSelection* Instance = nullptr;

  /// Garage position on display, 1 to 6.
  int CurrentCar = 1;
  /// The six garage cars, entry p - 1 for position p.
  std::vector<Ref<GameObject>> Vehicles_Garage;

  // The arrows, the proceed and buy buttons, the loading overlay, the per-car display objects,
  // statistics panels and labels, and the fixed car keys and ad requirements follow here, in that
  // order, when the garage's paging and unlocking are built.

 protected:
  void Start() override;
  void OnDestroy() override;
};

}  // namespace rv::garage
