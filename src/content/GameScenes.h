#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/AdsSettings.h"
#include "content/TrackLayout.h"
#include "platform/core/SceneManager.h"

namespace rv::content {

class CheckedTracks;

/// The game's scenes in build order. Scene names are what the game's components load by, so they are
/// never renamed.
inline constexpr std::array<std::string_view, 16> kSceneNames = {
    "Loading",    "Menu",      "CarSelection", "Gameplay1",    "Gameplay2", "Gameplay3",
    "Gameplay4",  "Gameplay5", "Gameplay6",    "Gameplay7",    "Gameplay8", "Gameplay9",
    "Gameplay10", "Level",     "Complete",     "loadingScene",
};

/// The game's authored content, read and checked once at start-up.
struct GameContent {
  /// Level 1 at index 0. A level left empty (no centre line) was not read at start-up; its race
  /// reads it from `tracksFrom` when it is first built.
  std::vector<TrackLayout> tracks;
  /// The game data folder the tracks come from ("" when they were not read from files).
  std::filesystem::path tracksFrom;
  /// Every race on the small test loop with the opponents parked on the grid, so that a script can
  /// move every car itself by entering triggers (`--test-track`).
  bool parkedTestTrack = false;
  /// The ad units, placements and the simulated networks' behaviour (data/ads.json).
  AdsSettings ads;
};

/// Reads the ten tracks, the cars (cars.json), the levels' looks (themes.json) and the ad settings
/// from the game's data folder. Returns "" when all is well, else the first error ("FILE: FIELD: what
/// is wrong", or where the data folder was looked for). With `onlyLevel` (1 to 10, a quick race) only
/// that level's track is read now; the others wait until their race is built. With `checked`, a
/// track file this build has checked in full before (by its bytes) gives only its name now and is
/// laid out when its race is built; every other one is checked now and remembered there.
std::string LoadGameContent(GameContent& content, int onlyLevel = 0, CheckedTracks* checked = nullptr);

/// Registers every scene of the game with its builder, in build order. The race scenes are built
/// from `content`'s tracks; without them (tests of other screens) every race runs on the test loop.
void RegisterGameScenes(SceneManager& scenes, std::shared_ptr<const GameContent> content = nullptr);

}  // namespace rv::content
