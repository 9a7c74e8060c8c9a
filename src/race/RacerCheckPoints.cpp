#include "race/RacerCheckPoints.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/core/Collider.h"
#include "race/DecimalName.h"
#include "race/FinishLiner.h"
#include "race/RaceManger.h"
#include "race/RacerSlots.h"
#include "race/StatisticsTest.h"

namespace rv::race {

void RacerCheckPoints::Start() {
  count = 0;
}

int RacerCheckPoints::Number() const {
  const std::optional<std::int32_t> value = DecimalName::Read<std::int32_t>(gameObject().Name());
  if (!value) {
    throw std::runtime_error("checkpoint name '" + gameObject().Name() + "' is not a decimal number");
  }
  return *value;
}

void RacerCheckPoints::OnTriggerEnter(Collider& other) {
  GameObject& car = other.gameObject();
  const int slot = RacerSlots::SlotOfTag(car.Tag());
  if (slot < 0) {
    return;
  }
  if (slot == RacerSlots::kPlayer) {
    const int previous = count;
    count = previous + 1;
    StatisticsTest* stats = car.GetComponentInParent<StatisticsTest>();
    if (stats == nullptr) {
      throw std::runtime_error("player car '" + car.Name() + "' has no StatisticsTest");
    }
    stats->PlayerOnWrongWay = previous % 2 != 0;
    RaceManger::CheckpointPlayer = Number();
    if (Crossed) {
      FinishLiner::RaceNow = true;
    }
    return;
  }
  RaceManger::CheckpointOf(slot) = Number();
}

}  // namespace rv::race
