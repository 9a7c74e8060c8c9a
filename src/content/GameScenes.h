#pragma once

#include <array>
#include <string_view>

#include "platform/core/SceneManager.h"

namespace rv::content {

/// The game's scenes in build order. Scene names are what the game's components load by, so they are
/// never renamed.
inline constexpr std::array<std::string_view, 16> kSceneNames = {
    "Loading",    "Menu",      "CarSelection", "Gameplay1",    "Gameplay2", "Gameplay3",
    "Gameplay4",  "Gameplay5", "Gameplay6",    "Gameplay7",    "Gameplay8", "Gameplay9",
    "Gameplay10", "Level",     "Complete",     "loadingScene",
};

/// Registers every scene of the game with its builder, in build order.
void RegisterGameScenes(SceneManager& scenes);

}  // namespace rv::content
