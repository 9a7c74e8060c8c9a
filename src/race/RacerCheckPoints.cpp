#include "race/RacerCheckPoints.h"

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/core/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "race/DecimalName.h"
#include "race/RaceSession.h"
#include "race/RacerSlots.h"
#include "race/RacerStatistics.h"

namespace rv::race {

namespace {

// Below this along the gate's way the car is standing (a scripted entry) or brushing the gate
// sideways, and which way it goes through cannot be told from its motion.
constexpr float kSpeedToTellDirection = 1.0f;

}  // namespace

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
    RacerStatistics* stats = car.GetComponentInParent<RacerStatistics>();
    if (stats == nullptr) {
      throw std::runtime_error("player car '" + car.Name() + "' has no StatisticsTest");
    }
    // Every other entry of the same gate is a pass back through it, as long as the car never comes
    // back in on the side it entered. Pushed back out of the gate in a pile-up, or backing out and
    // driving through again, it does, so a moving car is judged by the way it goes through instead.
    const Rigidbody* body = car.GetComponentInParent<Rigidbody>();
    const float along = body != nullptr ? glm::dot(body->Velocity(), transform().Forward()) : 0.0f;
    stats->PlayerOnWrongWay = std::abs(along) > kSpeedToTellDirection ? along < 0.0f : previous % 2 != 0;
  }
  RaceSession::In(world()).ReportCheckpoint(slot, Number(), Crossed);
}

}  // namespace rv::race
