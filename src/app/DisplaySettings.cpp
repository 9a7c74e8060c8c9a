/*
 * Turns the settings into JSON and back through one table, kKeys, whose entries pair a key's name
 * with a reader and a writer. Load looks up the file's keys there, Set looks up a single one, and
 * ToJson walks the table itself, so its order is the order Save writes. A reader answers with an
 * empty string or a phrase for what it expected, which Load and Set build into their messages.
 * MoveFrom handles the file as bytes and does not parse it.
 */
#include "app/DisplaySettings.h"


#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/core/DataFile.h"

namespace rv::app {

namespace {

// In the file's own order, so that warnings come in the order of its lines.
using json = nlohmann::ordered_json;

std::string PathIn(const std::string& dir) {
  return dir + "/" + DisplaySettings::kFileName;
}

/// One key of the file: how its value is read into the settings (an empty string when it was
/// good, else what a good one looks like) and how it is written.
struct Key {
  const char* name;
  std::string (*read)(const json& value, DisplaySettings& s);
  json (*write)(const DisplaySettings& s);
};

std::string ReadBool(const json& v, bool& out) {
  if (!v.is_boolean()) {
    return "true or false";
  }
  out = v.get<bool>();
  return {};
}

// The cast to int fits because the value has already passed a check against int bounds. A float
// such as 800.0 is refused even though it is whole. For width, 319 gives "a whole number of pixels
// from 320 to 16384", so unit brings its own trailing space.
std::string ReadWhole(const json& v, int min, int max, const char* unit, int& out) {
  if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > max) {
    return std::string("a whole number ") + unit + "from " + std::to_string(min) + " to " + std::to_string(max);
  }
  out = static_cast<int>(v.get<long long>());
  return {};
}

// Matches the whole string, case included, so "High" is refused. N comes from the array itself, so
// a name added to a table is accepted and listed in the message with no change here.
template <class Enum, std::size_t N>
std::string ReadName(const json& v, const std::pair<const char*, Enum> (&names)[N], Enum& out) {
  if (v.is_string()) {
    for (const auto& [name, value] : names) {
      if (v.get<std::string>() == name) {
        out = value;
        return {};
      }
    }
  }
  std::string expected;
  // With three names the separators are nothing, a comma and an "or", which gives: "low", "medium"
  // or "high".
  for (std::size_t i = 0; i < N; ++i) {
    expected += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string("\"") + names[i].first + "\"";
  }
  return expected;
}

template <class Enum, std::size_t N>
json NameOf(const std::pair<const char*, Enum> (&names)[N], Enum value) {
  for (const auto& [name, v] : names) {
    if (v == value) {
      return name;
    }
  }
  // Reached only by a value with no entry in the table; the first name is written so that the file
  // still holds a word ReadName accepts.
  return names[0].first;
}

using Preset = GraphicsQuality::Preset;
using Difficulty = DisplaySettings::Difficulty;
using Tunings = progress::ControlTunings;
constexpr std::pair<const char*, Preset> kPresets[] = {
    {"low", Preset::Low}, {"medium", Preset::Medium}, {"high", Preset::High}};
constexpr std::pair<const char*, Difficulty> kDifficulties[] = {
    {"easy", Difficulty::Easy}, {"normal", Difficulty::Normal}, {"hard", Difficulty::Hard}};

// The field's name serves both as the key in the file and as the member, so renaming a member
// renames its key, and Load then reports the old key as unknown.
#define RV_BOOL_KEY(field) \
  Key { #field, [](const json& v, DisplaySettings& s) { return ReadBool(v, s.field); }, \
        [](const DisplaySettings& s) { return json(s.field); } }
#define RV_WHOLE_KEY(field, min, max, unit) \
  Key { #field, [](const json& v, DisplaySettings& s) { return ReadWhole(v, min, max, unit, s.field); }, \
        [](const DisplaySettings& s) { return json(s.field); } }
// The key stays at the top level of the file although the member sits in s.tunings.
#define RV_TUNING_KEY(field, min, max, unit) \
  Key { #field, \
        [](const json& v, DisplaySettings& s) { return ReadWhole(v, min, max, unit, s.tunings.field); }, \
        [](const DisplaySettings& s) { return json(s.tunings.field); } }

// The file's keys in the order they are written.
const Key kKeys[] = {
    RV_BOOL_KEY(fullscreen),
    RV_WHOLE_KEY(width, DisplaySettings::kMinWidth, DisplaySettings::kMaxSize, "of pixels "),
    RV_WHOLE_KEY(height, DisplaySettings::kMinHeight, DisplaySettings::kMaxSize, "of pixels "),
    RV_BOOL_KEY(vsync),
    RV_BOOL_KEY(showFps),
    Key{"quality", [](const json& v, DisplaySettings& s) { return ReadName(v, kPresets, s.quality); },
        [](const DisplaySettings& s) { return NameOf(kPresets, s.quality); }},
    Key{"frameCap",
        [](const json& v, DisplaySettings& s) -> std::string {
          if (v.is_string() && v.get<std::string>() == "none") {
            s.frameCap = DisplaySettings::kNoFrameCap;
            return {};
          }
          // Only the integers 30 and 60 pass: a numeric 0 is refused even though kNoFrameCap is 0,
          // as the file spells that case "none".
          if (v.is_number_integer() && (v.get<long long>() == 30 || v.get<long long>() == 60)) {
            s.frameCap = static_cast<int>(v.get<long long>());
            return {};
          }
          return "30, 60 or \"none\"";
        },
        [](const DisplaySettings& s) {
          return s.frameCap == DisplaySettings::kNoFrameCap ? json("none") : json(s.frameCap);
        }},
    RV_WHOLE_KEY(musicVolume, 0, 100, "of percent "),
    RV_WHOLE_KEY(effectsVolume, 0, 100, "of percent "),
    Key{"difficulty", [](const json& v, DisplaySettings& s) { return ReadName(v, kDifficulties, s.difficulty); },
        [](const DisplaySettings& s) { return NameOf(kDifficulties, s.difficulty); }},
    RV_BOOL_KEY(autoAccelerate),
    RV_BOOL_KEY(steeringAssist),
    RV_TUNING_KEY(steeringSensitivity, Tunings::kMinSensitivity, Tunings::kMaxSensitivity, "of percent "),
    RV_TUNING_KEY(stickDeadZone, 0, Tunings::kMaxStickDeadZone, "of percent "),
    RV_TUNING_KEY(stickSensitivity, Tunings::kMinSensitivity, Tunings::kMaxSensitivity, "of percent "),
    RV_TUNING_KEY(tiltDeadZone, 0, Tunings::kMaxTiltDeadZone, "of hundredths of g "),
    RV_TUNING_KEY(tiltSensitivity, Tunings::kMinSensitivity, Tunings::kMaxSensitivity, "of percent "),
    Key{"tiltCalibration",
        [](const json& v, DisplaySettings& s) -> std::string {
          // Whole numbers pass too, as is_number covers them. The negated test also refuses NaN,
          // for which both comparisons are false.
          if (!v.is_number() || !(v.get<double>() >= -1.0 && v.get<double>() <= 1.0)) {
            return "a number of g from -1 to 1";
          }
          s.tunings.tiltCalibration = v.get<double>();
          return {};
        },
        [](const DisplaySettings& s) { return json(s.tunings.tiltCalibration); }},
    // The binding table's shape is its own; here it need only be an object, kept as it is.
    Key{"bindings",
        [](const json& v, DisplaySettings& s) -> std::string {
          if (!v.is_object()) {
            return "an object";
          }
          s.bindings = v;
          return {};
        },
        [](const DisplaySettings& s) { return s.bindings; }},
};

#undef RV_BOOL_KEY
#undef RV_WHOLE_KEY
#undef RV_TUNING_KEY

const Key* FindKey(const std::string& name) {
  for (const Key& k : kKeys) {
    if (name == k.name) {
      return &k;
    }
  }
  return nullptr;
}

/// A value as a warning shows it: short, whatever it is.
std::string Shown(const json& v) {
  // The replace handler substitutes invalid UTF-8, where the default one would throw. Text over 40
  // bytes is cut to 37 plus three dots, 40 in all.
  std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
  return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

}  // namespace

DisplaySettings DisplaySettings::Load(const std::string& dir, std::vector<std::string>* warnings) {
  DisplaySettings s;
  std::vector<std::string> found;
  const std::string path = PathIn(dir);
  std::ifstream in(path);
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a syntax error or an empty file yields a discarded value, which
    // the next test catches along with valid JSON of another kind, such as an array.
    json j = json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      found.push_back(path + ": it is not a JSON object; every setting has its default");
    } else {
      for (const auto& [name, value] : j.items()) {
        const Key* key = FindKey(name);
        if (key == nullptr) {
          found.push_back(path + ": '" + name + "' is not a setting; left out");
          continue;
        }
        // Each value is read into a copy that replaces s only on success, so a refused value
        // leaves the keys accepted so far as they were.
        DisplaySettings tried = s;
        if (std::string expected = key->read(value, tried); !expected.empty()) {
          found.push_back(path + ": '" + name + "' is " + Shown(value) + ", not " + expected + "; it has its default " +
                          Shown(key->write(DisplaySettings{})));
        } else {
          s = std::move(tried);
        }
      }
    }
  }
  if (warnings != nullptr) {
    *warnings = std::move(found);
  }
  return s;
}

std::string DisplaySettings::Save(const std::string& dir) const {
  return DataFile::Replace(PathIn(dir), ToJson().dump(2) + "\n");
}

nlohmann::ordered_json DisplaySettings::ToJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const Key& k : kKeys) {
    // Null bindings stand for the game's own, so the key is left out; written as null, it would be
    // refused by its reader on the next Load.
    json v = k.write(*this);
    if (!v.is_null()) {
      j[k.name] = std::move(v);
    }
  }
  return j;
}

std::string DisplaySettings::Set(const std::string& key, const nlohmann::ordered_json& value) {
  const Key* k = FindKey(key);
  if (k == nullptr) {
    return "'" + key + "' is not a setting";
  }
  DisplaySettings tried = *this;
  if (std::string expected = k->read(value, tried); !expected.empty()) {
    return "'" + key + "' takes " + expected + ", not " + Shown(value);
  }
  *this = std::move(tried);
  return {};
}

bool DisplaySettings::IsSetting(const std::string& key) {
  return FindKey(key) != nullptr;
}

nlohmann::ordered_json DisplaySettings::Get(const std::string& key) const {
  const Key* k = FindKey(key);
  return k != nullptr ? k->write(*this) : json();
}

std::string DisplaySettings::MoveFrom(const std::string& oldDir, const std::string& dir) {
  namespace fs = std::filesystem;
  const std::string oldPath = PathIn(oldDir);
  const std::string newPath = PathIn(dir);
  std::error_code ec;
  // symlink_status does not follow links: a link at the old place is not a regular file and stays
  // there, and even a dangling link at the new place counts as taken.
  if (!fs::is_regular_file(fs::symlink_status(oldPath, ec)) || fs::exists(fs::symlink_status(newPath, ec)) ||
      fs::equivalent(oldDir, dir, ec)) {
    return {};
  }
  fs::create_directories(dir, ec);
  if (ec) {
    return "cannot make " + dir + ": " + ec.message();
  }
  // A settings file that appeared meanwhile at the new place is never replaced.
  if (DataFile::RenameWithoutReplacing(oldPath, newPath) || errno == EEXIST) {
    return {};
  }
  // Any other error, such as EACCES, ends the move with the old file untouched, since the copy is
  // meant only for places where this rename cannot work.
  if (errno != EXDEV && errno != EINVAL && errno != ENOSYS) {
    return "cannot move " + oldPath + " to " + newPath + ": " + std::strerror(errno);
  }
  // Another file system (or one without that kind of rename): copy whole, then remove the old file.
  std::ifstream in(oldPath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that failed to open has failbit without eofbit, so it stops here before an empty string
  // could be written as the new settings.
  if (!in && !in.eof()) {
    return "cannot read " + oldPath;
  }
  if (std::string error = DataFile::Replace(newPath, bytes); !error.empty()) {
    return error;
  }
  // Comes last because until the new file is whole the old one is the only copy. If removal fails
  // both remain, and a later call returns early as the new place is taken.
  if (std::remove(oldPath.c_str()) != 0) {
    return "copied " + oldPath + " to " + newPath + " but cannot remove the old one: " + std::strerror(errno);
  }
  return {};
}

}  // namespace rv::app
