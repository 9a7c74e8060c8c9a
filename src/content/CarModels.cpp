#include "content/CarModels.h"

#include <algorithm>

namespace rv::content {

namespace {

// The ladder of pace that every car stands on: rung 1 is the first garage car, rung 6 the last.
// Lap time is set mostly by cornering speed (the root of the grip) and partly by the straights, so
// each rung raises grip, pull and top speed together; a rung is about 3 % off a lap.
CarHandling Rung(float rung, float mass) {
  const float step = rung - 1.0f;
  CarHandling h = CarHandling::Defaults();
  h.mass = mass;
  h.topSpeed = 56.0f + 3.0f * step;
  h.acceleration = 7.6f + 0.5f * step;
  h.grip = 1.70f + 0.09f * step;
  h.steerAngle = 35.0f;
  return h;
}

// How far below the strongest opponent of a race each of the others stands on the ladder.
constexpr std::array<float, 5> kOpponentSpread = {0.0f, 0.35f, 0.7f, 1.05f, 1.4f};
constexpr std::array<const char*, 5> kOpponentNames = {"Ace", "Brick", "Cinder", "Dune", "Echo"};
constexpr std::array<float, 5> kOpponentMasses = {1150.0f, 1500.0f, 1100.0f, 1250.0f, 1000.0f};

}  // namespace

const std::array<CarModel, 6>& GarageCars() {
  // Dearer cars are quicker: every number the garage shows rises with the price but the weight,
  // which only tells how a car takes a knock.
  static const std::array<CarModel, 6> cars = {{
      {"Falcon", Rung(1.0f, 1200.0f)},
      {"Viper", Rung(2.0f, 1100.0f)},
      {"Comet", Rung(3.0f, 950.0f)},
      {"Blaze", Rung(4.0f, 1250.0f)},
      {"Titan", Rung(5.0f, 1550.0f)},
      {"Nova", Rung(6.0f, 1150.0f)},
  }};
  return cars;
}

float OpponentRung(int difficulty) {
  // Measured, not derived: how quick a field must be for a track of each difficulty is set by how
  // much of the track is bends, where the opponents' air drag costs nothing. On the first three
  // levels, where a new player learns in the car every player starts with, the autopilot in the first
  // garage car wins about half its races; from there each level asks for about 0.6 of a garage car
  // more, until only the last car wins most races on the last level.
  constexpr std::array<float, 10> kRungs = {1.3f, 1.8f, 1.5f, 2.3f, 3.0f, 3.6f, 4.0f, 4.8f, 5.6f, 5.2f};
  return kRungs[static_cast<std::size_t>(std::clamp(difficulty, 1, 10) - 1)];
}

CarModel OpponentCar(int slot, int difficulty) {
  const auto n = static_cast<std::size_t>(std::clamp(slot, 1, 5) - 1);
  return {kOpponentNames[n], Rung(OpponentRung(difficulty) - kOpponentSpread[n], kOpponentMasses[n])};
}

AiDriver::Skill OpponentSkill(int slot) {
  // Every opponent drives as well as the autopilot does; what sets them apart is the car they are
  // given. They differ only in how far they stray off the line, so they do not run nose to tail.
  AiDriver::Skill s = AutopilotSkill();
  s.lineWander = 1.0f + 0.4f * static_cast<float>(slot);
  return s;
}

AiDriver::Skill AutopilotSkill() {
  AiDriver::Skill s;
  s.cornerGrip = 0.895f;
  s.topSpeedShare = 0.95f;
  s.brakeShare = 0.825f;
  // Close to the line: the player's car is one that a player steers, and a steady line makes the
  // autopilot's races tell the cars apart rather than the luck of the draw.
  s.lineWander = 0.6f;
  return s;
}

}  // namespace rv::content
