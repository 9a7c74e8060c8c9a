#include "garage/VehicleSelection.h"

namespace rv::garage {

void VehicleSelection::Start() {
  Instance = this;
}

void VehicleSelection::OnDestroy() {
  if (Instance == this) {
    Instance = nullptr;
  }
}

}  // namespace rv::garage
