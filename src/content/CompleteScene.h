#pragma once

#include "platform/core/World.h"

namespace rv::content {

/// Builds the "Complete" screen into an empty world.
void BuildCompleteScene(World& world);

}  // namespace rv::content
