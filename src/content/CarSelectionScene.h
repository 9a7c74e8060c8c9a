#pragma once

#include "platform/core/World.h"

namespace rv::content {

/// Builds the "CarSelection" screen into an empty world.
void BuildCarSelectionScene(World& world);

}  // namespace rv::content
