#pragma once

#include <string>
#include <string_view>

namespace rv {

/// The small files the game keeps in its data directory, written so that neither a crash mid-write nor
/// a link planted beside them can damage anything.
class DataFile {
 public:
  /// Replaces `path` with `bytes` whole: they go into "<path>.tmp", made afresh beside it
  /// (O_CREAT|O_EXCL|O_NOFOLLOW, so nothing that is already there is ever written through), synced,
  /// then renamed over `path`. A regular temporary a crash left behind is removed first; a link or
  /// anything else in its place is refused and left as it is. Returns "" or what went wrong.
  static std::string Replace(const std::string& path, std::string_view bytes);

  /// A name nothing uses yet for setting `path` aside: "<path>.<tag>-YYYYmmdd-HHMMSS" in local time,
  /// with "-2", "-3"... added when that is taken; "" when no name is free.
  static std::string UnusedAsideName(const std::string& path, std::string_view tag);
};

}  // namespace rv
