#include "race/SmoothFollow.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "race/SelectedCar.h"

namespace rv::race {

namespace {

// Wider than this a perspective view bends the car at the edges past reading.
constexpr float kWidestFieldOfView = 100.0f;

}  // namespace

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

float SmoothFollow::FieldOfViewAt(float pull, float aspect) const {
  const float tall = FieldOfViewAt(pull);
  if (!(minimumWidthDegrees > 0.0f) || !(aspect > 0.0f) || !std::isfinite(aspect)) {
    return tall;
  }
  // The vertical angle whose view spans the width wanted across a screen of that shape.
  const float across = glm::radians(std::min(minimumWidthDegrees + extraFieldOfView * pull, 150.0f));
  const float needed = glm::degrees(2.0f * std::atan(std::tan(across * 0.5f) / aspect));
  return std::clamp(std::max(tall, needed), tall, kWidestFieldOfView);
}

void SmoothFollow::FollowSpeed(const GameObject& car, float dt) {
  float wanted = 0.0f;
  if (fullSpeed > 0.0f) {
    const auto* body = car.GetComponent<Rigidbody>();
    const float speed = body != nullptr ? body->Speed() : 0.0f;
    wanted = std::isfinite(speed) ? std::clamp(speed / fullSpeed, 0.0f, 1.0f) : 0.0f;
  }
  // Eased towards, so that a knock or a rescue does not jerk the view.
  pull_ += (wanted - pull_) * std::clamp(speedResponse * dt, 0.0f, 1.0f);
  if (auto* lens = GetComponent<Camera>()) {
    if (!haveFieldOfView_) {
      baseFieldOfView_ = lens->fieldOfView;
      haveFieldOfView_ = true;
    }
    const InputState& screen = Input::State();
    const float aspect = screen.ScreenHeight() > 0 ? static_cast<float>(screen.ScreenWidth()) /
                                                         static_cast<float>(screen.ScreenHeight())
                                                   : 0.0f;
    lens->fieldOfView = FieldOfViewAt(pull_, aspect);
  }
}

glm::vec3 SmoothFollow::ShakeOffset(const GameObject& car) {
  shake_ = 0.0f;
  const ImpactEffects* knocks = impacts.Get();
  const ImpactEffects::Knock* knock = knocks != nullptr ? knocks->LastKnockOf(car) : nullptr;
  if (knock == nullptr || !(shakeAmplitude > 0.0f) || !(shakeSeconds > 0.0f)) {
    return glm::vec3(0.0f);
  }
  const double now = Time::GameTime();
  const float age = static_cast<float>(now - knock->at) / shakeSeconds;
  if (age < 0.0f || age >= 1.0f) {
    return glm::vec3(0.0f);
  }
  const float fade = (1.0f - age) * (1.0f - age);
  shake_ = shakeAmplitude * (0.3f + 0.7f * knock->strength) * fade;
  // Waves of unrelated frequencies on each axis: a jolt, not a sway, and the same in every replay.
  const auto t = static_cast<float>(now);
  return shake_ * glm::vec3(std::sin(t * 61.0f) * 0.8f + std::sin(t * 97.0f) * 0.2f,
                            std::sin(t * 73.0f + 1.3f) * 0.8f + std::sin(t * 109.0f) * 0.2f,
                            std::sin(t * 53.0f + 2.1f) * 0.5f);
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
  FollowSpeed(*car, dt);

  // Eased from where the camera stood before last frame's shake, so the shake never drifts it.
  const glm::vec3 settled = self.Position() - lastShake_;
  const float wantedHeading = followed.EulerAngles().y;
  const float wantedHeight = carPosition.y + height;
  const float heading = LerpAngle(self.EulerAngles().y, wantedHeading, rotationDamping * dt);
  const float cameraHeight = glm::mix(settled.y, wantedHeight, std::clamp(heightDamping * dt, 0.0f, 1.0f));

  const glm::quat turn = glm::angleAxis(glm::radians(heading), glm::vec3(0.0f, 1.0f, 0.0f));
  glm::vec3 position = carPosition - turn * glm::vec3(0.0f, 0.0f, 1.0f) * DistanceAt(pull_);
  position.y = cameraHeight;
  const glm::vec3 shake = ShakeOffset(*car);
  lastShake_ = shake;
  self.SetPosition(position + shake);
  // The aim moves half as far: the view jolts rather than slides.
  self.LookAt(carPosition + shake * 0.5f);
}

}  // namespace rv::race
