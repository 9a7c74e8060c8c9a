#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace rv::content {

/// Builds the "Level" screen into an empty world.
/// `trackNames` are the levels' track names in order, shown on the level buttons and carousel pages.
void BuildLevelScene(World& world, const std::vector<std::string>& trackNames = {});

}  // namespace rv::content
