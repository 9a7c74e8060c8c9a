#include "content/CarModels.h"

#include <algorithm>
#include <stdexcept>

#include "content/CarLoader.h"

namespace rv::content {

namespace {

const CarSetResult& Cars() {
  const CarSetResult& shipped = ShippedCars();
  if (!shipped.ok()) {
    // Only a program that skipped the game's start-up check can get here.
    throw std::runtime_error(shipped.error);
  }
  return shipped;
}

}  // namespace

const std::array<CarModel, 6>& GarageCars() {
  return Cars().garage;
}

const std::array<int, 6>& GarageCarPrices() {
  return Cars().prices;
}

float OpponentRung(int difficulty, progress::Difficulty field) {
  // Measured, not derived (data/cars.json): how quick a field must be for a track of each difficulty
  // is set by how much of the track is bends, where the opponents' air drag costs nothing. On the
  // first three levels, where a new player learns in the car every player starts with, the autopilot
  // in the first garage car wins about half its races; from there each level asks for about 0.6 of a
  // garage car more, until only the last car wins most races on the last level.
  // Easy and Hard shift the whole field alike, so a level keeps its place among the others.
  const CarSetResult& cars = Cars();
  const float shift = field == progress::Difficulty::Easy   ? cars.easyRungs
                      : field == progress::Difficulty::Hard ? cars.hardRungs
                                                            : 0.0f;
  return cars.opponentBestRung[static_cast<std::size_t>(std::clamp(difficulty, 1, kTrackCount) - 1)] + shift;
}

CarModel OpponentCar(int slot, int difficulty, progress::Difficulty field) {
  const CarSetResult& cars = Cars();
  const OpponentEntry& opponent = cars.opponents[static_cast<std::size_t>(std::clamp(slot, 1, 5) - 1)];
  return {opponent.name, cars.ladder.At(OpponentRung(difficulty, field) - opponent.rungsBelowBest, opponent.mass)};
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
