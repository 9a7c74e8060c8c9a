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

std::string DisplaySettings::MoveFrom(const std::string& oldDir, const std::string& dir) {
  namespace fs = std::filesystem;
  const std::string oldPath = PathIn(oldDir);
  const std::string newPath = PathIn(dir);
  std::error_code ec;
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
  if (errno != EXDEV && errno != EINVAL && errno != ENOSYS) {
    return "cannot move " + oldPath + " to " + newPath + ": " + std::strerror(errno);
  }
  // Another file system (or one without that kind of rename): copy whole, then remove the old file.
  std::ifstream in(oldPath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    return "cannot read " + oldPath;
  }
  if (std::string error = DataFile::Replace(newPath, bytes); !error.empty()) {
    return error;
  }
  if (std::remove(oldPath.c_str()) != 0) {
    return "copied " + oldPath + " to " + newPath + " but cannot remove the old one: " + std::strerror(errno);
  }
  return {};
}

}  // namespace rv::app
