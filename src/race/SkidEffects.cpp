/*
 * Turns the sideways speed of the first active car into a strength that drives both the skid sound
 * and the tyre marks. Update works out the strength, starts or stops the sound, and calls LayMarks
 * only while sliding, which is what lets LayMarks use the car's controller unchecked. The spacing
 * state lasts for one slide, while the pool index carries on from slide to slide.
 */
#include "race/SkidEffects.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/CarController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace rv::race {

float SkidEffects::SlideStrength(float sidewaysSpeed) const {
  const float over = std::fabs(sidewaysSpeed) - slideSpeed;
  // Written as a negation so that a NaN speed also counts as no slide.
  if (!(over > 0.0f)) {
    return 0.0f;
  }
  // Starts at 0.3 so a slide is audible at once. With slideSpeed 4, a sideways speed of 6 gives
  // 0.3 + 2 / 8 = 0.55, and full strength comes at 9.6.
  return std::clamp(0.3f + over / 8.0f, 0.0f, 1.0f);
}

void SkidEffects::Start() {
  for (const Ref<GameObject>& mark : marks) {
    if (GameObject* o = mark.Get()) {
      o->SetActive(false);
    }
  }
  physics_ = PhysicsWorld::For(*this);
}

void SkidEffects::Update() {
  GameObject* car = nullptr;
  for (const Ref<GameObject>& c : cars) {
    if (c && c->ActiveInHierarchy()) {
      car = c.Get();
      break;
    }
  }
  const CarController* controller = car != nullptr ? car->GetComponent<CarController>() : nullptr;
  const Rigidbody* body = controller != nullptr ? controller->Body() : nullptr;
  float strength = 0.0f;
  glm::vec3 velocity(0.0f);
  if (body != nullptr && (controller->WheelGrounded(2) || controller->WheelGrounded(3))) {
    velocity = body->Velocity();
    strength = SlideStrength(glm::dot(velocity, car->transform().Right()));
  }
  const bool sliding = strength > 0.0f;
  if (sliding && !sliding_) {
    Log::Info("Skid: " + car->Name() + " is sliding");
  }
  // Forgetting the last spot lets the next slide lay marks at once, however close it begins.
  if (!sliding) {
    haveLast_ = false;
  }
  sliding_ = sliding;
  if (AudioSource* source = audio.Get()) {
    if (sliding) {
      source->SetVolume(strength);
      if (!source->IsPlaying()) {
        source->Play();
      }
    } else if (source->IsPlaying()) {
      source->Stop();
    }
  }
  if (sliding) {
    LayMarks(*car, velocity);
  }
}

void SkidEffects::LayMarks(GameObject& car, const glm::vec3& velocity) {
  const glm::vec3 at = car.transform().Position();
  if (haveLast_ && glm::distance(at, lastMarkAt_) < markSpacing) {
    return;
  }
  haveLast_ = true;
  lastMarkAt_ = at;
  const auto* controller = car.GetComponent<CarController>();
  glm::vec3 along(velocity.x, 0.0f, velocity.z);
  // An empty pool would make the modulo below divide by zero, and a near-zero direction cannot be
  // normalized.
  if (marks.empty() || physics_ == nullptr || glm::length(along) < 0.1f) {
    return;
  }
  along = glm::normalize(along);
  for (int wheel = 2; wheel < CarController::kWheels; ++wheel) {
    if (!controller->WheelGrounded(wheel)) {
      continue;
    }
    RaycastHit hit;
    // Starting 0.5 above the wheel keeps the ray's origin out of the ground; its length of 2.5
    // reaches 2 below the wheel. Hits on a rigidbody are skipped, since a mark would stay behind
    // when that body moves.
    const glm::vec3 from = controller->WheelPosition(wheel) + glm::vec3(0.0f, 0.5f, 0.0f);
    if (!physics_->Raycast(from, {0.0f, -1.0f, 0.0f}, 2.5f, &hit) || hit.rigidbody != nullptr) {
      continue;
    }
    GameObject* mark = marks[next_].Get();
    // Advances even past an empty entry, so one missing mark cannot block the pool.
    next_ = (next_ + 1) % marks.size();
    if (mark == nullptr) {
      continue;
    }
    // Just above the road, so the road never shows through it.
    mark->transform().SetPosition(hit.point + hit.normal * 0.03f);
    mark->transform().SetRotation(glm::quatLookAtLH(along, hit.normal));
    mark->SetActive(true);
  }
}

}  // namespace rv::race
