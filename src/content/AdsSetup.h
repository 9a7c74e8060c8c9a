#pragma once

#include "content/AdsSettings.h"
#include "platform/core/World.h"

namespace rv::content {

/// What the first scene holds for the ads: the orchestrator (kept across loads, so every later screen
/// finds it), the app-open ad and the online services start-up; and the simulated networks set up
/// as the settings say.
void AddAdsStartUp(World& world, const AdsSettings& settings);

}  // namespace rv::content
