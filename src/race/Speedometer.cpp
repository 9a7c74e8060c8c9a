/*
 * Writes the speed of the first active car that has a CarController to the label, which keeps its
 * last text when there is none.
 */
#include "race/Speedometer.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/CarController.h"

namespace rv::race {

std::string Speedometer::Format(float metresPerSecond) {
  // NaN and infinity read as 0, and the cap below keeps the rounding in range; 10 m/s gives "36
  // km/h".
  const float kmh = std::isfinite(metresPerSecond) ? std::fabs(metresPerSecond) * 3.6f : 0.0f;
  return std::to_string(std::lround(std::min(kmh, 9999.0f))) + " km/h";
}

void Speedometer::Update() {
  Text* text = label.Get();
  if (text == nullptr) {
    return;
  }
  for (const Ref<GameObject>& car : cars) {
    const GameObject* o = car.Get();
    if (o == nullptr || !o->ActiveInHierarchy()) {
      continue;
    }
    if (const auto* controller = o->GetComponent<CarController>()) {
      text->text = Format(controller->Speed());
      return;
    }
  }
}

}  // namespace rv::race
