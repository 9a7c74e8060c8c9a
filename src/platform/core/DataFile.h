#pragma once

#include <string>
#include <string_view>

namespace rv {

/// The small files the game keeps in its data directory, written so that neither a crash mid-write nor
/// a link planted beside them can damage anything.
class DataFile {
 public:
  /// Replaces `path` with `bytes` whole: they go into a temporary of this process's own beside it,
  /// "<path>.<process id>.tmp", made afresh (O_CREAT|O_EXCL|O_NOFOLLOW, so nothing that is already
  /// there is ever written through), synced, then renamed over `path`. Another process writing the
  /// same file meanwhile has a temporary of its own: whichever renames last wins, whole. A regular
  /// temporary of this process id is what a crash of an earlier process of that id left behind and
  /// is removed first; a link or anything else in its place is refused and left as it is. Returns ""
  /// or what went wrong.
  static std::string Replace(const std::string& path, std::string_view bytes);

  /// Writes `bytes` as a new file at `path` through a temporary as Replace does, and puts it there
  /// only if nothing has that name by then: another writer's file is never replaced. `taken` says
  /// that the name was in use (nothing was written then: try another). Returns "" or what went wrong.
  static std::string CreateNew(const std::string& path, std::string_view bytes, bool& taken);

  /// Removes the temporaries ("*.tmp") in `directory` not written to for `seconds`: a live writer's
  /// exists for a moment, a killed one's for ever. Returns how many were removed.
  static int RemoveStaleTemporaries(const std::string& directory, long seconds);

  /// A name nothing uses yet for setting `path` aside: "<path>.<tag>-YYYYmmdd-HHMMSS" in local time,
  /// with "-2", "-3"... added when that is taken; "" when no name is free.
  static std::string UnusedAsideName(const std::string& path, std::string_view tag);
};

}  // namespace rv
