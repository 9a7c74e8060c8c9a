/*
 * Adds down-force along the car's own down axis and drag against its velocity in each physics step
 * above the threshold; with the defaults, 40 m/s gives 8000 N down and 800 N of drag.
 */
#include "race/HighSpeedForces.h"

#include <glm/geometric.hpp>
#include <stdexcept>

#include "platform/core/Transform.h"

namespace rv::race {

void HighSpeedForces::Start() {
  body_ = GetComponent<Rigidbody>();
}

void HighSpeedForces::FixedUpdate() {
  Rigidbody* body = body_.Get();
  if (body == nullptr) {
    throw std::runtime_error("HighSpeedForces on '" + gameObject().Name() + "' has no Rigidbody");
  }
  const float speed = glm::length(body->Velocity());
  // Written as a negation so that a NaN speed also adds no force.
  if (!(speed > minSpeedForForces)) {
    return;
  }
  body->AddForce(-transform().Up() * speed * downforceMultiplier);
  const glm::vec3 velocity = body->Velocity();
  const float length = glm::length(velocity);
  const glm::vec3 direction = length > 0.00001f ? velocity / length : glm::vec3(0.0f);
  body->AddForce(-direction * dragCoefficient * speed * speed);
}

}  // namespace rv::race
