#include "content/CarModels.h"

namespace rv::content {

namespace {

CarHandling Model(float mass, float topSpeed, float acceleration, float grip, float steerAngle) {
  CarHandling h = CarHandling::Defaults();
  h.mass = mass;
  h.topSpeed = topSpeed;
  h.acceleration = acceleration;
  h.grip = grip;
  h.steerAngle = steerAngle;
  return h;
}

}  // namespace

const std::array<CarModel, 6>& GarageCars() {
  static const std::array<CarModel, 6> cars = {{
      {"Falcon", Model(1200.0f, 58.0f, 8.0f, 1.8f, 35.0f)},  // all-round
      {"Viper", Model(1100.0f, 64.0f, 8.5f, 1.6f, 33.0f)},   // fast, nervous in bends
      {"Comet", Model(950.0f, 56.0f, 9.5f, 1.85f, 38.0f)},   // light and quick off the line
      {"Blaze", Model(1250.0f, 68.0f, 7.5f, 1.65f, 32.0f)},  // the straight-line car
      {"Titan", Model(1550.0f, 60.0f, 7.0f, 2.1f, 34.0f)},   // heavy, sticks to the road
      {"Nova", Model(1150.0f, 66.0f, 9.0f, 1.95f, 36.0f)},   // the best, and the dearest
  }};
  return cars;
}

const std::array<CarModel, 5>& OpponentCars() {
  static const std::array<CarModel, 5> cars = {{
      {"Ace", Model(1150.0f, 63.0f, 8.5f, 1.9f, 35.0f)},
      {"Brick", Model(1500.0f, 58.0f, 7.0f, 2.0f, 34.0f)},
      {"Cinder", Model(1100.0f, 62.0f, 9.0f, 1.75f, 36.0f)},
      {"Dune", Model(1250.0f, 60.0f, 8.0f, 1.8f, 35.0f)},
      {"Echo", Model(1000.0f, 57.0f, 9.0f, 1.85f, 37.0f)},
  }};
  return cars;
}

AiDriver::Skill OpponentSkill(int slot) {
  AiDriver::Skill s;
  // Slot 1 is the strongest; each slot after it a little more careful.
  const float careful = static_cast<float>(slot - 1) * 0.025f;
  s.cornerGrip = 0.92f - careful;
  s.topSpeedShare = 0.97f - careful * 0.8f;
  s.brakeShare = 0.85f - careful;
  s.lineWander = 1.0f + 0.4f * static_cast<float>(slot);
  return s;
}

AiDriver::Skill AutopilotSkill() {
  return OpponentSkill(2);
}

}  // namespace rv::content
