/*
 * Picks the folders for saved progress and display settings from the command line, then the
 * environment, then a fixed fallback. ResolveSettingsDirectory hands over to ResolveDataDirectory
 * when the data folder was chosen explicitly, so both then give the same path. Neither touches the
 * disk; EnsureDirectory does.
 */
#include "app/DataDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace rv::app {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable and one set to nothing both come back empty, so callers need one test to
  // move on to the next choice.
  return v != nullptr ? std::string(v) : std::string();
}

}  // namespace

std::string ResolveDataDirectory(const std::string& fromCommandLine) {
  if (!fromCommandLine.empty()) {
    return fromCommandLine;
  }
  if (std::string d = Env("RUSHVALE_DATA_DIR"); !d.empty()) {
    return d;
  }
  // XDG says a relative XDG_DATA_HOME is to be ignored.
  if (std::string x = Env("XDG_DATA_HOME"); !x.empty() && x.front() == '/') {
    return x + "/rushvale";
  }
  if (std::string home = Env("HOME"); !home.empty()) {
    return home + "/.local/share/rushvale";
  }
  return "rushvale-data";
}

std::string ResolveSettingsDirectory(const std::string& fromCommandLine) {
  if (!fromCommandLine.empty() || !Env("RUSHVALE_DATA_DIR").empty()) {
    return ResolveDataDirectory(fromCommandLine);
  }
  // As with XDG_DATA_HOME, a relative XDG_CONFIG_HOME is ignored.
  if (std::string x = Env("XDG_CONFIG_HOME"); !x.empty() && x.front() == '/') {
    return x + "/rushvale";
  }
  if (std::string home = Env("HOME"); !home.empty()) {
    return home + "/.config/rushvale";
  }
  // Reached when HOME is empty: settings then share the progress folder, under XDG_DATA_HOME or in
  // the relative rushvale-data.
  return ResolveDataDirectory(fromCommandLine);
}

std::string EnsureDirectory(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) {
    return "cannot create the data directory '" + path + "': " + ec.message();
  }
  if (!std::filesystem::is_directory(path, ec)) {
    return "the data directory '" + path + "' is not a directory";
  }
  return {};
}

}  // namespace rv::app
