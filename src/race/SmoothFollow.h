#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::race {

/// The race's chase camera. When it starts it takes the player's chosen car from `cars_array`, then,
/// after all cars have moved each frame, trails it `distance` behind and `height` above, turning
/// towards its heading and rising to its height at the damping speeds.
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

 protected:
  void Start() override;
  void LateUpdate() override;
};

/// Interpolates from `from` towards `to` (degrees) by `t` clamped to 0 to 1, the shorter way round
/// the circle: from 350 towards 10 passes 0, not 180.
float LerpAngle(float from, float to, float t);

}  // namespace rv::race
