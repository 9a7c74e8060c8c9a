#pragma once

#include "platform/core/World.h"

namespace rv::content {

/// Builds the "Level" screen into an empty world.
void BuildLevelScene(World& world);

}  // namespace rv::content
