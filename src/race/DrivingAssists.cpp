#include "race/DrivingAssists.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/CarController.h"
#include "platform/physics/CarInput.h"
#include "platform/physics/Rigidbody.h"

namespace rv::race {

void DrivingAssists::Start() {
  car_ = GetComponent<CarController>();
  input_ = GetComponent<CarInput>();
}

float DrivingAssists::WidthAt(float distance) const {
  if (roadWidths == nullptr || roadWidths->empty() || !(widthSpacing > 0.0f)) {
    return 0.0f;
  }
  const auto count = static_cast<long>(roadWidths->size());
  long at = static_cast<long>(std::floor(distance / widthSpacing)) % count;
  at = at < 0 ? at + count : at;
  return (*roadWidths)[static_cast<std::size_t>(at)];
}

void DrivingAssists::Update() {
  correction_ = 0.0f;
  CarController* car = car_.Get();
  CarInput* input = input_.Get();
  // The player's input is off (the autopilot drives, or the race is over): nothing to assist.
  if (car == nullptr || input == nullptr || !input->IsActiveAndEnabled()) {
    return;
  }
  if (autoAccelerate && input->Brake() <= 0.0f && input->Throttle() >= 0.0f) {
    car->throttle = 1.0f;
  }
  if (!steeringAssist || road == nullptr || road->Empty()) {
    return;
  }
  const Rigidbody* body = car->Body();
  if (body == nullptr || car->ForwardSpeed() < minSpeed) {
    return;
  }
  const glm::vec3 position = transform().Position();
  glm::vec3 velocity = body->Velocity();
  velocity.y = 0.0f;
  roadHint_ = roadHint_ < 0.0f ? road->NearestDistance(position) : road->NearestDistance(position, roadHint_);
  glm::vec3 along = road->TangentAt(roadHint_);
  along.y = 0.0f;
  if (glm::length(along) < 1e-4f) {
    return;
  }
  along = glm::normalize(along);
  // The driver's right: +X when driving along +Z.
  const glm::vec3 right(along.z, 0.0f, -along.x);
  glm::vec3 off = position - road->PointAt(roadHint_);
  off.y = 0.0f;
  // Where across the road the car will be if it keeps drifting as it drifts now. A car running
  // along the road, however near an edge, and a bend still to come are the player's to steer.
  const float drift = glm::dot(velocity, right);
  const float lateral = glm::dot(off, right) + drift * lookAheadSeconds;
  if (drift * lateral <= 0.0f) {
    return;
  }
  const float half = WidthAt(roadHint_) * 0.5f;
  const float margin = std::min(edgeMargin, half);
  if (!(margin > 0.0f)) {
    return;
  }
  const float into = std::clamp((std::fabs(lateral) - (half - margin)) / margin, 0.0f, 1.0f);
  if (into <= 0.0f) {
    return;
  }
  // Away from the nearer edge: left of the right edge, right of the left one.
  correction_ = (lateral > 0.0f ? -1.0f : 1.0f) * into * maxCorrection;
  car->steer = std::clamp(car->steer + correction_, -1.0f, 1.0f);
  // Off the power as well, the nearer the edge the more: a car that runs wide is going too fast for
  // its grip, and more lock alone would only slide it on.
  if (car->throttle > 0.0f) {
    car->throttle *= 1.0f - into;
  }
  // And close to it, a touch of the brakes: what the steering cannot do, a slower car can.
  car->brake = std::max(car->brake, std::clamp((into - 0.4f) / 0.6f, 0.0f, 1.0f) * maxBrake);
}

}  // namespace rv::race
