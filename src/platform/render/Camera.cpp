/*
 * Turns a camera's settings and transform into the matrices used for drawing, and picks cameras
 * out of a world. The perspective projection gets its angle from the field-of-view method, which
 * may widen it for narrow viewports; the orthographic one uses a half height instead. Both
 * look-ups query the world on each call and cache nothing.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace rv {

glm::mat4 Camera::ViewMatrix() const {
  // The camera's own frame without its scale: a scaled parent must not stretch the view.
  const Transform& t = transform();
  glm::mat4 frame = glm::mat4_cast(t.Rotation());
  frame[3] = glm::vec4(t.Position(), 1.0f);
  return glm::inverse(frame);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  const float a = aspect > 0.0f ? aspect : 1.0f;
  const float nearPlane = std::max(nearClipPlane, 1e-4f);
  // Keeps the depth range from being empty or reversed: near 10 with far 5 becomes 10 to 20.
  const float farPlane = std::max(farClipPlane, nearPlane * 2.0f);
  if (orthographic) {
    const float h = std::max(orthographicSize, 1e-4f);
    return glm::orthoLH_NO(-h * a, h * a, -h, h, nearPlane, farPlane);
  }
  return glm::perspectiveLH_NO(glm::radians(VerticalFieldOfView(a)), a, nearPlane, farPlane);
}

float Camera::VerticalFieldOfView(float aspect) const {
  const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
  if (fitAspect <= 0.0f || aspect <= 0.0f || aspect >= fitAspect) {
    return fov;
  }
  // Holds the horizontal extent constant: 60 degrees with fitAspect 1.6 on aspect 0.8 doubles tan
  // 30 to 1.155, giving about 98.2 degrees.
  const float tanY = std::tan(glm::radians(fov) * 0.5f) * fitAspect / aspect;
  return std::clamp(glm::degrees(2.0f * std::atan(tanY)), 1.0f, 179.0f);
}

Camera* Camera::Main(World& world) {
  for (Camera* c : world.FindObjectsOfType<Camera>()) {
    if (c->Enabled() && c->gameObject().CompareTag("MainCamera")) {
      return c;
    }
  }
  return nullptr;
}

std::vector<Camera*> Camera::DrawOrder(World& world) {
  std::vector<Camera*> cameras;
  for (Camera* c : world.FindObjectsOfType<Camera>()) {
    if (c->Enabled()) {
      cameras.push_back(c);
    }
  }
  // Stable, so cameras of equal depth keep the order the world returned them in.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return cameras;
}

}  // namespace rv
