#pragma once

#include "platform/core/World.h"

namespace rv::content {

/// Builds the "Loading" screen into an empty world.
void BuildLoadingScene(World& world);

}  // namespace rv::content
