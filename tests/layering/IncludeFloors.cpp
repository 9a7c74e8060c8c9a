/*
 * Scans a source tree and reports the includes that cross floors against a fixed table of
 * permitted uses. Check lists the files, FloorOf turns each path into a floor, and MayInclude asks
 * Reach whether one floor leads to the other through the table. The table is the one source for
 * all of these: a folder missing from it counts as no floor, and files in it are reported. Nothing
 * is compiled or preprocessed; includes are matched line by line and resolved against the disk.
 */
#include "IncludeFloors.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <utility>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

// What each floor may include besides itself, as src/CMakeLists.txt links them. A floor's list
// takes in what its own floors may include (physics brings audio and ui to racing).
const std::map<std::string, std::vector<std::string>>& DirectUse() {
  static const std::map<std::string, std::vector<std::string>> use = {
      {"platform/core", {}},
      {"platform/prefs", {"platform/core"}},
      {"platform/ui", {"platform/core"}},
      {"platform/sdl", {"platform/core"}},
      {"platform/audio", {"platform/core", "platform/sdl"}},
      {"platform/window", {"platform/core", "platform/sdl"}},
      {"platform/tween", {"platform/core"}},
      {"platform/services", {"platform/core", "platform/sdl"}},
      {"platform/replay", {"platform/core"}},
      {"platform/render", {"platform/core", "platform/ui", "platform/sdl"}},
      {"platform/ads", {"platform/core", "platform/ui"}},
      {"platform/physics", {"platform/core", "platform/audio", "platform/ui"}},
      {"platform/racing", {"platform/core", "platform/physics", "platform/render"}},
      {"progress",
       {"platform/core", "platform/sdl", "platform/prefs", "platform/ui", "platform/audio", "platform/window",
        "platform/tween", "platform/services", "platform/render", "platform/ads", "platform/physics",
        "platform/racing", "platform/replay"}},
      // The game's floors are a chain, as their link order is: each uses the ones before it.
      {"ads", {"progress"}},
      {"garage", {"ads"}},
      {"menus", {"garage"}},
      {"race", {"menus"}},
      {"content", {"race"}},
      {"app", {"content"}},
  };
  return use;
}

// Walks the table from `floor` with a worklist and collects what it leads to. For
// "platform/racing" the table names core, physics and render; physics adds audio and ui, and sdl
// comes in through render or audio. The starting floor itself is not put in, which is why
// MayInclude compares for equality first.
std::set<std::string> Reach(const std::string& floor) {
  std::set<std::string> seen;
  std::vector<std::string> todo{floor};
  while (!todo.empty()) {
    const std::string next = todo.back();
    todo.pop_back();
    auto it = DirectUse().find(next);
    if (it == DirectUse().end()) {
      continue;
    }
    for (const std::string& used : it->second) {
      // Only a floor seen for the first time is queued, so shared floors are expanded once and
      // even a cycle in the table would end.
      if (seen.insert(used).second) {
        todo.push_back(used);
      }
    }
  }
  return seen;
}

std::string Joined(const std::set<std::string>& floors) {
  if (floors.empty()) {
    return "nothing but itself";
  }
  std::string out;
  for (const std::string& f : floors) {
    out += (out.empty() ? "" : ", ") + f;
  }
  return out;
}

}  // namespace

// "race/Ghost.h" gives "race", while "platform/render/Camera.h" needs two folders and gives
// "platform/render". A file directly in the root or in platform/ has no floor.
std::string IncludeFloors::FloorOf(const std::string& relativePath) {
  const std::size_t slash = relativePath.find('/');
  if (slash == std::string::npos) {
    return "";
  }
  std::string floor = relativePath.substr(0, slash);
  if (floor == "platform") {
    const std::size_t second = relativePath.find('/', slash + 1);
    if (second == std::string::npos) {
      return "";
    }
    floor = relativePath.substr(0, second);
  }
  return DirectUse().count(floor) != 0 ? floor : "";
}

bool IncludeFloors::MayInclude(const std::string& from, const std::string& to) {
  return from == to || Reach(from).count(to) != 0;
}

std::vector<IncludeFloors::Violation> IncludeFloors::Check(const fs::path& root) {
  // Quoted or angled: src/ is on every include path, so <race/X.h> reaches the game as well.
  static const std::regex include(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const fs::path ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) {
      files.push_back(entry.path());
    }
  }
  // Directory iteration comes in no specified order; sorting keeps the report the same from run to
  // run.
  std::sort(files.begin(), files.end());
  std::vector<Violation> out;
  for (const fs::path& path : files) {
    const std::string file = path.lexically_relative(root).generic_string();
    const std::string from = FloorOf(file);
    if (from.empty()) {
      out.push_back({file, 0, "", "the file lies on no floor (add its folder to the floors)"});
      continue;
    }
    std::ifstream in(path);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch m;
      if (!std::regex_search(text, m, include)) {
        continue;
      }
      const std::string named = m[2].str();
      // A path beside the including file ("../../race/X.h" too) counts before one from src/.
      std::string target;
      const fs::path beside = (path.parent_path() / named).lexically_normal();
      // Only the quoted form looks beside the including file; an angled name goes straight to the
      // root.
      if (m[1].str() == "\"" && fs::exists(beside)) {
        target = beside.lexically_relative(root).generic_string();
      } else if (fs::exists(root / named)) {
        // Normalised so that a name such as "race/../ads/X.h" is judged by the folder it ends in,
        // not the one it starts with.
        target = fs::path(named).lexically_normal().generic_string();
      } else {
        continue;  // the standard library or a third-party header
      }
      const std::string to = FloorOf(target);
      if (to.empty()) {
        out.push_back({file, line, named, "reaches " + target + ", which lies on no floor"});
      } else if (!MayInclude(from, to)) {
        std::string why = from;
        why += " may include only ";
        why += Joined(Reach(from));
        why += ", not ";
        why += to;
        out.push_back({file, line, named, std::move(why)});
      }
    }
  }
  return out;
}

std::string IncludeFloors::Describe(const Violation& v) {
  return v.file + ":" + std::to_string(v.line) + ": includes \"" + v.included + "\": " + v.why;
}

}  // namespace rv::test
