#pragma once

#include <array>
#include <string_view>

#include "platform/physics/CarHandling.h"
#include "platform/racing/AiDriver.h"

namespace rv::content {

/// One car of the game: its name in the garage or on the board, and how it drives.
struct CarModel {
  std::string_view name;
  CarHandling handling;
};

/// The six garage cars in garage order (position 1 first): each trades top speed, pull and grip
/// differently, so the choice matters on every kind of track.
const std::array<CarModel, 6>& GarageCars();
/// The five opponents in slot order.
const std::array<CarModel, 5>& OpponentCars();
/// How well opponent slot 1 to 5 drives: spread so that races are close rather than processions.
AiDriver::Skill OpponentSkill(int slot);
/// How the autopilot drives the player's car: as well as a good opponent.
AiDriver::Skill AutopilotSkill();

}  // namespace rv::content
