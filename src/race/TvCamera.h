#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::race {

/// A roaming camera that cuts, every `interval` seconds of game time, between the player car's own
/// camera mount ("cameraInPlayer") and the fixed camera points ("Camera_Point") around the track,
/// preferring the point nearest the player.
///
/// A mount is usable while its parent is active in the scene (a point at the scene's root, having no
/// parent, while it is active itself); a cut draws again until it lands on a usable one.
class TvCamera : public Component {
  RV_COMPONENT_NAMED(TvCamera, "Camera_BigScreens")

 public:
  static constexpr const char* kCameraPointName = "Camera_Point";
  static constexpr const char* kPlayerMountName = "cameraInPlayer";
  /// Delay of the first timed cut after start-up, in seconds.
  static constexpr float kFirstCutDelay = 2.0f;

  static void DescribeOperations(Ops<TvCamera>& ops);

  /// The car whose own mount and position drive the choice.
  Ref<GameObject> player;
  /// Seconds between cuts.
  int interval = 15;
  /// The mount in use.
  Ref<GameObject> atualCam;
  /// The camera's parent when it started; its parent again whenever it uses a camera point.
  Ref<GameObject> pai;
  /// Every "Camera_Point" of the scene, collected when it starts.
  std::vector<Ref<GameObject>> camera_Point;

  /// Chooses a new mount at once when the one in use is no longer usable.
  void VerifyOcclusionModule();
  /// One cut: chooses a mount and puts the camera on it (the timed call).
  void CameraChange();

 protected:
  void Start() override;

 private:
  void CollectCameraPoints();
  GameObject* NearestPoint();
  GameObject* RandomPoint();
  static bool Usable(const GameObject* mount);

  bool reportedNoMount_ = false;
};

}  // namespace rv::race
