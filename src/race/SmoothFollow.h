#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "race/ImpactEffects.h"

namespace rv::race {

/// The race's chase camera. When it starts it takes the player's chosen car from `cars_array`, then,
/// after all cars have moved each frame, trails it `distance` behind and `height` above, turning
/// towards its heading and rising to its height at the damping speeds.
///
/// Speed shows: as the car goes faster the camera drops back by up to `extraDistance` and widens the
/// Camera's view on its object by up to `extraFieldOfView` degrees (both reached at `fullSpeed`, eased
/// in at `speedResponse`). A knock of the car in `impacts` shakes it for a moment, harder the harder
/// the knock; the shake is a sum of waves of game time, so it uses nothing of the race's chance.
class SmoothFollow : public Component {
  RV_COMPONENT(SmoothFollow)

 public:
  /// The race's player cars in garage order (entry 0 = garage position 1).
  std::vector<Ref<GameObject>> cars_array;
  /// The garage position the race runs with, handed over by the scene builder; 0 reads
  /// "SelectedPlayerCar" at start-up.
  int garagePosition = 0;
  /// The followed car, chosen when the component starts.
  Ref<GameObject> target;
  /// Horizontal distance behind the car.
  float distance = 10.0f;
  /// Height above the car.
  float height = 5.0f;
  /// How fast the camera turns towards the car's heading.
  float rotationDamping = 0.0f;
  /// How fast the camera moves towards its wanted height.
  float heightDamping = 0.0f;
  /// The speed (m/s) at which the camera has pulled back and widened all the way; 0 leaves both alone.
  float fullSpeed = 0.0f;
  float extraDistance = 0.0f;
  float extraFieldOfView = 0.0f;
  /// On a tall screen the view is widened until it spans at least this many degrees across (plus the
  /// speed's widening), so that a phone held upright still sees the road beside the car; 0 never.
  float minimumWidthDegrees = 0.0f;
  /// How fast the pull follows the speed, per second.
  float speedResponse = 2.5f;
  /// The knocks that shake the camera: only the followed car's.
  Ref<ImpactEffects> impacts;
  /// Metres the camera swings at the hardest knock, and the seconds a shake lasts.
  float shakeAmplitude = 0.0f;
  float shakeSeconds = 0.4f;

  /// How far the pull has gone, 0 (standing) to 1 (at full speed), as of the last frame.
  float Pull() const { return pull_; }
  /// The distance behind the car and the field of view for a pull of 0 to 1.
  float DistanceAt(float pull) const { return distance + extraDistance * pull; }
  float FieldOfViewAt(float pull) const { return baseFieldOfView_ + extraFieldOfView * pull; }
  /// The same on a screen of that width over height: on a tall one no narrower than
  /// `minimumWidthDegrees` across.
  float FieldOfViewAt(float pull, float aspect) const;
  /// The shake's swing now, in metres; 0 when no knock is shaking the camera.
  float Shake() const { return shake_; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  /// The pull towards this frame's speed of the followed car.
  void FollowSpeed(const GameObject& car, float dt);
  /// The shake's offset this frame (zero when none), from the last knock of the followed car.
  glm::vec3 ShakeOffset(const GameObject& car);

  float pull_ = 0.0f;
  float shake_ = 0.0f;
  float baseFieldOfView_ = 60.0f;
  bool haveFieldOfView_ = false;
  /// Where the camera stood before last frame's shake moved it; the damping eases from there.
  glm::vec3 lastShake_{0.0f};
};

/// Interpolates from `from` towards `to` (degrees) by `t` clamped to 0 to 1, the shorter way round
/// the circle: from 350 towards 10 passes 0, not 180.
float LerpAngle(float from, float to, float t);

}  // namespace rv::race
