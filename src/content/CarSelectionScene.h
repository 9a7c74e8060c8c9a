#pragma once

#include "content/AdsSettings.h"
#include "platform/core/World.h"

namespace rv::content {

/// Builds the "CarSelection" screen into an empty world; `ads` names the rewarded car video's placement.
void BuildCarSelectionScene(World& world, const AdsSettings& ads = {});

}  // namespace rv::content
