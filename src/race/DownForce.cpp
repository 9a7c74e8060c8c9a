/*
 * Start finds the car's Rigidbody once, and each physics step reads its speed to decide on the
 * push.
 */
#include "race/DownForce.h"

#include <glm/geometric.hpp>
#include <stdexcept>

#include "platform/core/Transform.h"

namespace rv::race {

void DownForce::Start() {
  body_ = GetComponent<Rigidbody>();
}

void DownForce::FixedUpdate() {
  Rigidbody* body = body_.Get();
  if (body == nullptr) {
    throw std::runtime_error("DownForce on '" + gameObject().Name() + "' has no Rigidbody");
  }
  const float speed = glm::length(body->Velocity());
  if (speed > kThresholdSpeed) {
    // At 40 m/s and the default factor this gives 4000 N; at exactly 30 m/s nothing is added.
    body->AddForce(-transform().Up() * speed * downforce);
  }
}

}  // namespace rv::race
