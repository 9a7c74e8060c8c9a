#include "platform/racing/MapMarker.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace rv {

void MapMarker::SetTarget(GameObject* car) {
  target_ = car;
  haveBase_ = car != nullptr;
  if (haveBase_) {
    baseHeight_ = car->transform().Position().y;
    LateUpdate();  // in place at once, not one frame later at the template's spot
  }
}

GameObject* MapMarker::Target() const {
  return target_.Get();
}

void MapMarker::LateUpdate() {
  const GameObject* car = target_.Get();
  if (car == nullptr || !haveBase_) {
    return;  // a destroyed car leaves its marker where it was last seen
  }
  if (const Engine* engine = Engine::Current(); engine != nullptr && !engine->FramesDrawn()) {
    return;  // only the map shows it, and nothing draws the map
  }
  const Transform& carTransform = car->transform();
  const glm::vec3 p = carTransform.Position();
  transform().SetPosition({p.x, baseHeight_ + heightAbove, p.z});
  // Heading only: the map looks straight down, so a car's pitch and roll would only skew the marker.
  const glm::vec3 f = carTransform.Forward();
  if (std::abs(f.x) + std::abs(f.z) > 1e-6f) {
    const float yaw = std::atan2(f.x, f.z);
    transform().SetRotation(glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
  }
}

}  // namespace rv
