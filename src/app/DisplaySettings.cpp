#include "app/DisplaySettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/DataFile.h"

namespace rv::app {

namespace {

std::string PathIn(const std::string& dir) {
  return dir + "/" + DisplaySettings::kFileName;
}

void Note(std::string& warnings, const std::string& what) {
  warnings += warnings.empty() ? what : "; " + what;
}

void ReadBool(const nlohmann::json& j, const char* key, bool& out, std::string& warnings) {
  if (!j.contains(key)) {
    return;
  }
  if (j[key].is_boolean()) {
    out = j[key].get<bool>();
  } else {
    Note(warnings, std::string("'") + key + "' is not true or false");
  }
}

void ReadSize(const nlohmann::json& j, const char* key, int min, int& out, std::string& warnings) {
  if (!j.contains(key)) {
    return;
  }
  const nlohmann::json& v = j[key];
  if (v.is_number_integer() && v.get<long long>() >= min && v.get<long long>() <= DisplaySettings::kMaxSize) {
    out = static_cast<int>(v.get<long long>());
  } else {
    Note(warnings, std::string("'") + key + "' is not a whole number of pixels from " + std::to_string(min) +
                       " to " + std::to_string(DisplaySettings::kMaxSize));
  }
}

}  // namespace

DisplaySettings DisplaySettings::Load(const std::string& dir, std::string* warning) {
  DisplaySettings s;
  std::string warnings;
  std::ifstream in(PathIn(dir));
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      Note(warnings, "it is not a JSON object; the defaults are used");
    } else {
      ReadBool(j, "fullscreen", s.fullscreen, warnings);
      ReadSize(j, "width", kMinWidth, s.width, warnings);
      ReadSize(j, "height", kMinHeight, s.height, warnings);
      ReadBool(j, "vsync", s.vsync, warnings);
      ReadBool(j, "showFps", s.showFps, warnings);
    }
  }
  if (warning != nullptr) {
    *warning = warnings.empty() ? std::string() : PathIn(dir) + ": " + warnings;
  }
  return s;
}

std::string DisplaySettings::Save(const std::string& dir) const {
  nlohmann::ordered_json j;
  j["fullscreen"] = fullscreen;
  j["width"] = width;
  j["height"] = height;
  j["vsync"] = vsync;
  j["showFps"] = showFps;
  return DataFile::Replace(PathIn(dir), j.dump(2) + "\n");
}

}  // namespace rv::app
