#include "race/CarShadow.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"

namespace rv::race {

namespace {

// A ray that starts inside a car's body meets that body first; it then goes on from just past it.
constexpr int kRaysPerFrame = 3;

}  // namespace

float CarShadow::Presence(float heightAboveGround) const {
  const float over = heightAboveGround - restHeight;
  if (!(over > 0.0f)) {
    return 1.0f;
  }
  return std::clamp(1.0f - over / std::max(0.01f, fadeHeight), 0.0f, 1.0f);
}

void CarShadow::Start() {
  physics_ = PhysicsWorld::For(*this);
}

void CarShadow::LateUpdate() {
  Transform* carTransform = transform().Parent();
  if (carTransform == nullptr || physics_ == nullptr) {
    return;
  }
  // The patch only shows: in a race nothing draws, its ray down is left out (the race is the same
  // without it, it moves nothing the cars meet).
  if (const Engine* engine = Engine::Current(); engine != nullptr && !engine->FramesDrawn()) {
    return;
  }
  const glm::vec3 car = carTransform->Position();
  const glm::vec3 down(0.0f, -1.0f, 0.0f);
  glm::vec3 from = car;
  RaycastHit hit;
  bool ground = false;
  for (int ray = 0; ray < kRaysPerFrame && !ground; ++ray) {
    const float left = reach - glm::distance(from, car);
    if (!(left > 0.0f) || !physics_->Raycast(from, down, left, &hit)) {
      break;
    }
    ground = hit.rigidbody == nullptr;
    from = hit.point + down * 0.05f;
  }
  Transform& self = transform();
  const float presence = ground ? Presence(car.y - hit.point.y) : 0.0f;
  if (presence <= 0.0f) {
    // Scaled flat to nothing, the renderer skips it.
    self.SetLocalScale(glm::vec3(0.0f));
    return;
  }
  // Along the car's heading, in the plane of the ground.
  const glm::vec3 normal = glm::dot(hit.normal, hit.normal) > 0.0f ? glm::normalize(hit.normal) : -down;
  glm::vec3 forward = carTransform->Forward();
  forward -= normal * glm::dot(forward, normal);
  if (glm::dot(forward, forward) < 1e-6f) {
    forward = glm::cross(normal, glm::vec3(1.0f, 0.0f, 0.0f));
  }
  self.SetPosition(hit.point + normal * lift);
  self.SetRotation(glm::quatLookAtLH(glm::normalize(forward), normal));
  // A car high in the air throws a smaller, fainter patch.
  const float size = 0.75f + 0.25f * presence;
  self.SetLocalScale({width * size, 1.0f, length * size});
  if (auto* renderer = gameObject().GetComponent<MeshRenderer>(); renderer != nullptr && renderer->material()) {
    renderer->material()->color.a = std::min(opacity * presence, 0.99f);
  }
}

}  // namespace rv::race
