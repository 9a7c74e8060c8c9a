#pragma once

#include <array>
#include <string>

#include "platform/physics/CarHandling.h"
#include "platform/racing/AiDriver.h"
#include "progress/DrivingChoices.h"

namespace rv::content {

/// One car of the game: its name in the garage or on the board, and how it drives.
struct CarModel {
  std::string name;
  CarHandling handling;
};

/// The six garage cars in garage order (position 1 first), from data/cars.json: each is quicker round
/// a lap than the one before, with more top speed, pull and grip.
const std::array<CarModel, 6>& GarageCars();
/// Their coin prices in the same order; 0 for the first two, which every player has from the first
/// start.
const std::array<int, 6>& GarageCarPrices();
/// Where the strongest opponent of a track of that difficulty (1 to 10) stands among the garage cars:
/// 1.0 drives as the first garage car does, 6.0 as the last. `field` moves it down (Easy) or up
/// (Hard) the same number of rungs on every track.
float OpponentRung(int difficulty, progress::Difficulty field = progress::Difficulty::Normal);
/// Opponent slot 1 to 5 on a track of that difficulty: slot 1 the strongest, each after it a little
/// slower, so that races are close rather than processions.
CarModel OpponentCar(int slot, int difficulty, progress::Difficulty field = progress::Difficulty::Normal);
/// How opponent slot 1 to 5 drives.
AiDriver::Skill OpponentSkill(int slot);
/// How the autopilot drives the player's car: as well as a good opponent.
AiDriver::Skill AutopilotSkill();

}  // namespace rv::content
