/*
 * Picks the followed car once in Start, then places the camera from that car's pose in LateUpdate.
 * Only heading and height are damped; the horizontal distance is exact every frame. The camera's
 * own transform holds the smoothed state, so anything else that moves it shifts the next step.
 */
#include "race/SmoothFollow.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "race/SelectedCar.h"

namespace rv::race {

float LerpAngle(float from, float to, float t) {
  // From 350 to 10 the difference is -340, which becomes 20, so half way gives 360. The result is
  // not wrapped back into 0 to 360.
  float delta = std::fmod(to - from, 360.0f);
  if (delta < 0.0f) {
    delta += 360.0f;
  }
  if (delta > 180.0f) {
    delta -= 360.0f;
  }
  return from + delta * std::clamp(t, 0.0f, 1.0f);
}

void SmoothFollow::Start() {
  const int position = SelectedCar::GivenOrStored(garagePosition, kTypeName);
  // GivenOrStored returns at least 1, so this subtraction cannot wrap round.
  const auto index = static_cast<std::size_t>(position - 1);
  if (index >= cars_array.size() || cars_array[index].Get() == nullptr) {
    // The camera then stays where the scene put it; logged once, not every frame.
    Log::Error(std::string(kTypeName) + " on '" + gameObject().Name() +
               "': cars_array has no car for garage position " + std::to_string(position));
    target = nullptr;
    return;
  }
  target = cars_array[index];
}

void SmoothFollow::LateUpdate() {
  const GameObject* car = target.Get();
  if (car == nullptr) {
    return;
  }
  const Transform& followed = car->transform();
  Transform& self = transform();
  const float dt = Time::DeltaTime();
  const glm::vec3 carPosition = followed.Position();

  const float wantedHeading = followed.EulerAngles().y;
  const float wantedHeight = carPosition.y + height;
  // LerpAngle clamps the factor, so a long frame lands on the car's heading instead of swinging
  // past it.
  const float heading = LerpAngle(self.EulerAngles().y, wantedHeading, rotationDamping * dt);
  const float cameraHeight =
      glm::mix(self.Position().y, wantedHeight, std::clamp(heightDamping * dt, 0.0f, 1.0f));

  const glm::quat turn = glm::angleAxis(glm::radians(heading), glm::vec3(0.0f, 1.0f, 0.0f));
  glm::vec3 position = carPosition - turn * glm::vec3(0.0f, 0.0f, 1.0f) * distance;
  // Replaces the car's height, which the offset carried over, with the damped one; LookAt must
  // follow, as it aims from the final position.
  position.y = cameraHeight;
  self.SetPosition(position);
  self.LookAt(carPosition);
}

}  // namespace rv::race
