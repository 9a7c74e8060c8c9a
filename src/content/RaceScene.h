#pragma once

#include <string_view>

#include "content/RaceSetup.h"
#include "content/TrackLayout.h"

namespace rv {
class World;
}

namespace rv::content {

/// The racer name of every garage car: the standings board finds the player's row by it.
inline constexpr std::string_view kPlayerRacerName = "You";

/// Builds one race scene as `setup` says: the tracker, standings, clock, cars, checkpoints, finish
/// line, countdown, pause menu and control-mode switch, wired the way the race components expect, and
/// every component that needs the racing car told its garage position.
void BuildRaceScene(World& world, const RaceSetup& setup);

/// The race on `track` that is no level, with the car of "SelectedPlayerCar" (`ResolveRaceSetup`).
void BuildRaceScene(World& world, const TrackLayout& track);

/// Hands the racing player car to the autopilot (or back to the player). Returns false, and changes
/// nothing, when no player car is racing.
bool SetAutopilot(World& world, bool on);
/// The racing player car driven by the keyboard driver model (race::HandDriver), or by the player's
/// keys again; false when no player's car is racing.
bool SetHandDriver(World& world, bool on, bool pedals = true);

}  // namespace rv::content
