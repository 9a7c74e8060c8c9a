#include "race/SpeedBasedSteering.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <stdexcept>

#include "platform/physics/Rigidbody.h"

namespace rv::race {

float SpeedBasedSteering::SteerAngleFor(float speed) const {
  // A zero threshold would divide by nothing: the car is then past it at any speed above rest.
  const float linear = speedForMinSteer > 0.0f ? std::clamp(speed / speedForMinSteer, 0.0f, 1.0f)
                                               : (speed > 0.0f ? 1.0f : 0.0f);
  const float t = 1.0f - std::pow(1.0f - linear, std::isfinite(falloff) ? std::max(falloff, 1.0f) : 1.0f);
  const float angle = maxSteerAngle + (minSteerAngle - maxSteerAngle) * t;
  // A scene that swaps the two limits still gets a lock between them rather than undefined clamping.
  return std::clamp(angle, std::min(minSteerAngle, maxSteerAngle), std::max(minSteerAngle, maxSteerAngle));
}

void SpeedBasedSteering::Update() {
  CarController* car = carController.Get();
  if (car == nullptr) {
    throw std::runtime_error("SpeedBasedSteering on '" + gameObject().Name() + "' has no carController");
  }
  Rigidbody* body = car->Body();
  if (body == nullptr) {
    throw std::runtime_error("SpeedBasedSteering: the car controller on '" + car->gameObject().Name() +
                             "' has no Rigidbody");
  }
  // Speed along the car's nose: a car knocked sideways or spun round keeps the lock to catch it.
  car->steerAngle = SteerAngleFor(std::max(car->ForwardSpeed(), 0.0f));
}

}  // namespace rv::race
