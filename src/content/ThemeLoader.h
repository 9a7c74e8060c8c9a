#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "content/TrackLoader.h"
#include "content/TrackVisuals.h"

namespace rv::content {

/// The ten levels' looks read from data/themes.json. `error` is empty when the file was sound;
/// otherwise it reads "FILE: FIELD: what is wrong" and `themes` must not be used.
struct ThemeSetResult {
  std::array<LevelTheme, kTrackCount> themes;
  std::string error;
  bool ok() const { return error.empty(); }
};

/// The themes file is one JSON object with a member per level, "level1" to "level10" (the names of
/// the track files), each a LevelTheme with every field given: colours as [red, green, blue] (0 to
/// 1, opaque), fog distances in metres (fogEnd beyond fogStart), the sun's intensity, elevation
/// (degrees above the horizon) and heading (compass degrees from +Z toward +X), and lampGlow.
/// Unknown fields are refused.
ThemeSetResult LoadThemes(const std::filesystem::path& file);
/// The same for JSON text in memory; `source` stands in for the file name in errors.
ThemeSetResult ParseThemes(std::string_view text, const std::string& source);
/// `dataDir`/themes.json.
std::filesystem::path ThemesFile(const std::filesystem::path& dataDir);

/// The game's themes, read from the game data folder the first time they are asked for and kept
/// for the run. The start-up asks first and refuses to run on an error, so a scene never meets one.
const ThemeSetResult& ShippedThemes();

}  // namespace rv::content
