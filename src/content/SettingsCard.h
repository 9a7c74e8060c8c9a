#pragma once

#include "menus/SettingsScreen.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace rv::content {

/// The settings screen on `canvas` (or inside a panel of it), hidden until opened: a dimmer that takes
/// every press, and on it a card with the difficulty, the assists, the two volumes, CONTROLS,
/// STEERING (the tunings' card) and BACK. The menu and the race's pause card open it with
/// SettingsScreen.OnSettingsOpen.
menus::SettingsScreen* AddSettingsCard(World& world, GameObject* parent);

}  // namespace rv::content
