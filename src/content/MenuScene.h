#pragma once

#include "platform/core/World.h"

namespace rv::content {

/// Builds the "Menu" screen into an empty world.
void BuildMenuScene(World& world);

}  // namespace rv::content
