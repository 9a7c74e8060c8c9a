#pragma once

#include "content/AdsSettings.h"
#include "platform/core/World.h"

namespace rv::content {

/// Builds the "Loading" screen into an empty world, with the ads' start-up (see AddAdsStartUp).
void BuildLoadingScene(World& world, const AdsSettings& ads = {});

}  // namespace rv::content
