#include "garage/CameraRotation.h"

#include <algorithm>

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace rv::garage {
namespace {

constexpr float kMaxDragPixels = 2.0f;
constexpr float kIdleDrag = 0.02f;
constexpr float kStepEasing = 3.0f;
constexpr float kZoomedFov = 50.0f;
constexpr float kWideFov = 60.0f;

}  // namespace

void CameraRotation::Update() {
  const float dt = Time::DeltaTime();
  const float t = std::clamp(kStepEasing * dt, 0.0f, 1.0f);
  const float t2 = std::clamp(dt, 0.0f, 1.0f);
  Camera* camera = Camera::Main(world());

  if (Input::TouchCount() == 1) {
    const Touch touch = Input::GetTouch(0);
    // A finger that rests keeps the orbit and the zoom where they are.
    if (touch.phase == TouchPhase::Moved) {
      const float target =
          cameraRotateSpeed * std::clamp(touch.deltaPosition.x, -kMaxDragPixels, kMaxDragPixels);
      x += (target - x) * t;
      if (camera != nullptr) {
        const float fov = std::clamp(camera->fieldOfView, kZoomedFov, kWideFov);
        camera->fieldOfView = fov + (kZoomedFov - fov) * t2;
      }
    }
  } else {
    // No finger, or a pinch the garage does not use: drift slowly and zoom back out.
    const float target = cameraRotateSpeed * kIdleDrag;
    x += (target - x) * t;
    if (camera != nullptr) {
      camera->fieldOfView += (kWideFov - camera->fieldOfView) * t2;
    }
  }

  if (GameObject* root = vehicleRoot.Get()) {
    transform().RotateAround(root->transform().Position(), glm::vec3(0.0f, 1.0f, 0.0f), x);
  }
}

}  // namespace rv::garage
