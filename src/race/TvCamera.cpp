#include "race/TvCamera.h"

#include <algorithm>
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace rv::race {
namespace {

// A cut that keeps drawing unusable mounts gives up after this many draws and leaves the camera as it
// was, instead of spinning for ever inside one frame when no mount can be used (or when the only usable
// one is a point no draw can reach: the last point, with no player); the next cut tries again. While a
// drawable mount is usable, so many misses in a row practically never happen.
constexpr int kDrawsPerCut = 64;
// The nearest point must be closer than this; with none so close, the first point counts as nearest.
constexpr float kFarthestNearest = 10000.0f;

Random& Chance() {
  return Engine::Current()->random();
}

}  // namespace

void TvCamera::DescribeOperations(Ops<TvCamera>& ops) {
  ops.Add("VerifyOcclusionModule", &TvCamera::VerifyOcclusionModule);
  ops.Add("CameraChange", &TvCamera::CameraChange);
}

void TvCamera::Start() {
  Transform* parent = transform().Parent();
  pai = parent != nullptr ? &parent->gameObject() : nullptr;
  CollectCameraPoints();
  CameraChange();
  // A scene value below one second would cut every frame (or, at 0, only once); one second is the
  // shortest cut this camera makes.
  InvokeRepeating("CameraChange", kFirstCutDelay, static_cast<float>(std::max(interval, 1)));
}

void TvCamera::CollectCameraPoints() {
  camera_Point.clear();
  for (GameObject* object : world().Objects()) {
    if (object->Name() == kCameraPointName && !object->DestroyPending()) {
      camera_Point.emplace_back(object);
    }
  }
}

bool TvCamera::Usable(const GameObject* mount) {
  if (mount == nullptr || mount->DestroyPending()) {
    return false;
  }
  const Transform* parent = mount->transform().Parent();
  return parent != nullptr ? parent->gameObject().ActiveInHierarchy() : mount->ActiveInHierarchy();
}

GameObject* TvCamera::NearestPoint() {
  if (camera_Point.empty() || camera_Point.front().Get() == nullptr) {
    CollectCameraPoints();
  }
  if (camera_Point.empty()) {
    return nullptr;
  }
  const GameObject* car = player.Get();
  std::size_t best = 0;
  if (car != nullptr) {
    const glm::vec3 from = car->transform().Position();
    float bestDistance = kFarthestNearest;
    for (std::size_t i = 0; i < camera_Point.size(); ++i) {
      const GameObject* point = camera_Point[i].Get();
      if (point == nullptr) {
        continue;
      }
      const float d = glm::distance(from, point->transform().Position());
      if (d < bestDistance) {  // strictly: a tie keeps the earlier point
        bestDistance = d;
        best = i;
      }
    }
  }
  return camera_Point[best].Get();
}

GameObject* TvCamera::RandomPoint() {
  // The last point is never drawn here, only ever taken as the nearest one.
  const int count = static_cast<int>(camera_Point.size());
  const int index = Chance().Range(0, count - 1);
  return camera_Point[static_cast<std::size_t>(index)].Get();
}

void TvCamera::CameraChange() {
  if (camera_Point.empty() || camera_Point.front().Get() == nullptr) {
    CollectCameraPoints();
  }
  if (camera_Point.empty()) {
    return;  // a track without camera points keeps the camera where the scene put it
  }
  GameObject* mount = nullptr;
  GameObject* parent = nullptr;
  bool found = false;
  for (int draw = 0; draw < kDrawsPerCut && !found; ++draw) {
    GameObject* car = player.Get();
    mount = nullptr;
    parent = pai.Get();
    if (car != nullptr) {
      if (Chance().Range(0, 25) <= 14) {
        if (Transform* own = car->transform().Find(kPlayerMountName)) {
          mount = &own->gameObject();
          parent = car;
        } else {
          mount = NearestPoint();
        }
      } else if (Chance().Range(0, 15) <= 9) {
        mount = NearestPoint();
      } else {
        mount = RandomPoint();
      }
    } else {
      mount = RandomPoint();
    }
    found = Usable(mount);
  }
  if (!found) {
    if (!reportedNoMount_) {
      Log::Warning(std::string(kTypeName) + " on '" + gameObject().Name() +
                   "': no usable camera mount; the camera stays where it is until a later cut finds one");
      reportedNoMount_ = true;
    }
    return;
  }
  reportedNoMount_ = false;
  atualCam = mount;
  Transform& self = transform();
  self.SetParent(parent != nullptr ? &parent->transform() : nullptr);
  self.SetPosition(mount->transform().Position());
  self.SetRotation(mount->transform().Rotation());
}

void TvCamera::VerifyOcclusionModule() {
  if (!Usable(atualCam.Get())) {
    CameraChange();
  }
}

}  // namespace rv::race
