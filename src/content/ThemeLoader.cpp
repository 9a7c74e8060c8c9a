/*
 * Turns the themes JSON into one `LevelTheme` per level, checking each value as it is read. Text
 * and file input both end in `FromJson`, which calls `ReadTheme` level by level; a failed check
 * leaves by a `Failure` exception, which `FromJson` turns into the result's error text.
 * `ShippedThemes` runs the file path once and keeps the outcome.
 */
#include "content/ThemeLoader.h"

#include <utility>

#include "content/JsonChecks.h"

namespace rv::content {

namespace {

using namespace json_checks;

constexpr std::size_t kMaxNameLength = 32;
constexpr double kMaxFog = 20000.0;

LevelTheme ReadTheme(const json& v, const std::string& path) {
  const json& t = ObjectAt(v, path);
  OnlyFields(t, path, {"name",   "skyTop",      "skyHorizon",   "ambient",      "fogColor",   "fogStart",
                       "fogEnd", "sunColor",    "sunIntensity", "sunElevation", "sunHeading", "grass",
                       "road",   "barrierBand", "gate",         "bark",         "leaves",     "needles",
                       "rock",   "houseWall",   "houseRoof",    "standRoof",    "lampGlow"});
  // Passes the field's full path along with its value, so that an error can name the level and the
  // field.
  auto colour = [&](const char* key) { return ColourAt(Required(t, path, key), Key(path, key)); };
  LevelTheme theme;
  theme.name = Text(Required(t, path, "name"), Key(path, "name"), kMaxNameLength);
  theme.skyTop = colour("skyTop");
  theme.skyHorizon = colour("skyHorizon");
  theme.ambient = colour("ambient");
  theme.fogColor = colour("fogColor");
  theme.fogStart = RequiredNumberIn(t, path, "fogStart", 0.0, kMaxFog);
  const std::string fogEnd = Key(path, "fogEnd");
  theme.fogEnd = RequiredNumberIn(t, path, "fogEnd", 0.0, kMaxFog);
  // Equal distances are refused too, so the fog always has a span above zero: 300 and 300 fails,
  // 300 and 301 passes. As both share the limit `kMaxFog`, a fogStart of 20000 leaves no valid
  // fogEnd.
  if (theme.fogEnd <= theme.fogStart) {
    Fail(fogEnd, "must be beyond fogStart (" + Num(theme.fogStart) + ")");
  }
  theme.sunColor = colour("sunColor");
  theme.sunIntensity = RequiredNumberIn(t, path, "sunIntensity", 0.0, 4.0);
  theme.sunElevation = RequiredNumberIn(t, path, "sunElevation", 0.0, 90.0);
  theme.sunHeading = RequiredNumberIn(t, path, "sunHeading", -360.0, 360.0);
  theme.grass = colour("grass");
  theme.road = colour("road");
  theme.barrierBand = colour("barrierBand");
  theme.gate = colour("gate");
  theme.bark = colour("bark");
  theme.leaves = colour("leaves");
  theme.needles = colour("needles");
  theme.rock = colour("rock");
  theme.houseWall = colour("houseWall");
  theme.houseRoof = colour("houseRoof");
  theme.standRoof = colour("standRoof");
  theme.lampGlow = RequiredNumberIn(t, path, "lampGlow", 0.0, 2.0);
  return theme;
}

ThemeSetResult FromJson(const json& top, const std::string& source) {
  ThemeSetResult result;
  try {
    const json& root = ObjectAt(top, "");
    OnlyLevelFields(root, "", kTrackCount);
    for (int level = 1; level <= kTrackCount; ++level) {
      const std::string key = "level" + std::to_string(level);
      // Levels count from 1 and the array from 0: "level1" fills entry 0 and "level10" entry 9.
      result.themes[static_cast<std::size_t>(level - 1)] = ReadTheme(Required(root, "", key.c_str()), key);
    }
  } catch (const Failure& f) {
    // Returns a fresh result, so themes read before the failure are dropped and not handed out
    // half filled.
    return {{}, source + ": " + f.field + ": " + f.what};
  }
  return result;
}

}  // namespace

ThemeSetResult ParseThemes(std::string_view text, const std::string& source) {
  JsonFile file = ParseJsonText(text, source);
  // A parse error is passed on as it stands, and `FromJson` runs only on JSON that parsed.
  return file.error.empty() ? FromJson(file.root, source) : ThemeSetResult{{}, file.error};
}

ThemeSetResult LoadThemes(const std::filesystem::path& file) {
  JsonFile read = ReadJsonFile(file);
  return read.error.empty() ? FromJson(read.root, file.string()) : ThemeSetResult{{}, read.error};
}

std::filesystem::path ThemesFile(const std::filesystem::path& dataDir) {
  return dataDir / "themes.json";
}

const ThemeSetResult& ShippedThemes() {
  // A function-local static is initialised once, even with several threads calling. A failure is
  // kept as well: later calls return the same error without reading the file again.
  static const ThemeSetResult shipped = [] {
    DataDirectoryResult data = FindDataDirectory();
    return data.ok() ? LoadThemes(ThemesFile(data.path)) : ThemeSetResult{{}, data.error};
  }();
  return shipped;
}

}  // namespace rv::content
