/*
 * Keeps a JSON record in memory, keyed by level, of file digests and track names. The constructor
 * fills the map; a lookup hashes the caller's bytes again and gives the stored name only when the
 * digests match. After a miss the caller does its own check and passes the result to Remember, and
 * the file changes only when Save is called.
 */
#include "content/CheckedTracks.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/DataFile.h"

namespace rv::content {

CheckedTracks::CheckedTracks(std::filesystem::path file, std::string build)
    : file_(std::move(file)), build_(std::move(build)) {
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    return;
  }
  // With exceptions off, malformed text yields a discarded value, which fails the is_object test
  // below.
  const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
  if (!root.is_object() || root.value("build", std::string()) != build_ || !root.contains("tracks") ||
      !root["tracks"].is_array()) {
    return;
  }
  for (const nlohmann::json& t : root["tracks"]) {
    if (t.is_object() && t.contains("level") && t["level"].is_number_integer() && t.contains("digest") &&
        t["digest"].is_string() && t.contains("name") && t["name"].is_string()) {
      entries_[t["level"].get<int>()] = {t["digest"].get<std::string>(), t["name"].get<std::string>()};
    }
  }
}

std::string CheckedTracks::Digest(std::string_view bytes) const {
  // FNV-1a over the build and the bytes: a cache key, not a defence against someone forging files.
  std::uint64_t h = 14695981039346656037ULL;
  auto add = [&h](std::string_view part) {
    for (const char c : part) {
      // Without the cast, a byte such as 0xE9 could sign-extend and flip the upper bits of the
      // hash too.
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ULL;
    }
  };
  add(build_);
  // Separates the parts, so "ab" + "c" and "a" + "bc" hash differently; the explicit length keeps
  // the zero byte.
  add(std::string_view("\0", 1));
  add(bytes);
  // Sixteen zero-padded hex digits and the terminator.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

std::optional<std::string> CheckedTracks::NameFor(int level, std::string_view bytes) const {
  const auto found = entries_.find(level);
  if (found == entries_.end() || found->second.digest != Digest(bytes)) {
    return std::nullopt;
  }
  return found->second.name;
}

void CheckedTracks::Remember(int level, std::string_view bytes, const std::string& name) {
  Entry entry{Digest(bytes), name};
  auto found = entries_.find(level);
  // An identical entry leaves changed_ alone, so Save can skip the write.
  if (found != entries_.end() && found->second.digest == entry.digest && found->second.name == name) {
    return;
  }
  entries_[level] = std::move(entry);
  changed_ = true;
}

std::string CheckedTracks::Save() const {
  if (!changed_) {
    return {};
  }
  nlohmann::ordered_json root;
  root["build"] = build_;
  root["tracks"] = nlohmann::ordered_json::array();
  for (const auto& [level, entry] : entries_) {
    root["tracks"].push_back({{"level", level}, {"digest", entry.digest}, {"name", entry.name}});
  }
  // Through the data directory's own safe replacement: a planted link is never written through.
  return DataFile::Replace(file_.string(),
                           root.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

}  // namespace rv::content
