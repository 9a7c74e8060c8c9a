#include "garage/GarageCameraFollow.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "garage/VehicleSelection.h"
#include "platform/core/Time.h"

namespace rv::garage {
namespace {

GameObject* CarOnDisplay() {
  const VehicleSelection* garage = VehicleSelection::Instance;
  if (garage == nullptr) {
    return nullptr;
  }
  const int position = garage->CurrentCar;
  if (position < 1 || static_cast<std::size_t>(position) > garage->Vehicles_Garage.size()) {
    return nullptr;
  }
  return garage->Vehicles_Garage[static_cast<std::size_t>(position - 1)].Get();
}

}  // namespace

void GarageCameraFollow::LateUpdate() {
  // Outside a garage, or with a position that has no car, the camera holds still where it is.
  target = CarOnDisplay();
  GameObject* car = target.Get();
  if (car == nullptr) {
    return;
  }
  const Transform& carTransform = car->transform();
  Transform& self = transform();
  const float dt = Time::DeltaTime();

  const glm::vec3 offset(0.0f, height, followBehind ? -distance : distance);
  const glm::vec3 wanted = carTransform.TransformPoint(offset);
  const float moveFactor = std::clamp(dt * damping, 0.0f, 1.0f);
  self.SetPosition(glm::mix(self.Position(), wanted, moveFactor));

  const glm::vec3 carPosition = carTransform.Position();
  const glm::vec3 carUp = carTransform.Up();
  if (!smoothRotation) {
    self.LookAt(carPosition, carUp);
    return;
  }
  const glm::vec3 toCar = carPosition - self.Position();
  if (glm::length(toCar) < 1e-6f) {
    return;  // standing on the car's origin: there is no view to turn to
  }
  // A temporary look, read back and then eased towards: LookAt already handles an up axis along the
  // view.
  const glm::quat from = self.Rotation();
  self.LookAt(carPosition, carUp);
  const glm::quat to = self.Rotation();
  const float turnFactor = std::clamp(dt * rotationDamping, 0.0f, 1.0f);
  self.SetRotation(glm::slerp(from, to, turnFactor));
}

}  // namespace rv::garage
