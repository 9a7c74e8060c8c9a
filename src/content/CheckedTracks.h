#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rv::content {

/// The track files this very build has read and checked in full, each by a digest of its bytes,
/// with the track's name: a start-up that finds a file exactly as it was checked needs only the
/// name for the menus and lays the track out when its race is first built. Any other file (edited,
/// new, or first seen by this build) is checked in full at start-up as before, so a bad track still
/// stops the game there. The record is a cache: a missing or unreadable one only means checking
/// every track again.
class CheckedTracks {
 public:
  /// The record kept in `file`; `build` names the build (a record from another one holds nothing,
  /// since what a check accepts changes between builds).
  CheckedTracks(std::filesystem::path file, std::string build);

  /// The name recorded for level `level` when `bytes` are exactly the ones this build checked.
  std::optional<std::string> NameFor(int level, std::string_view bytes) const;
  /// `bytes` of level `level` passed the full check; the track is called `name`.
  void Remember(int level, std::string_view bytes, const std::string& name);
  /// Writes the record when something was remembered; "" when written or nothing changed, else why
  /// it was not.
  std::string Save() const;

 private:
  struct Entry {
    std::string digest;
    std::string name;
  };
  std::string Digest(std::string_view bytes) const;

  std::filesystem::path file_;
  std::string build_;
  std::map<int, Entry> entries_;
  bool changed_ = false;
};

}  // namespace rv::content
