#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/replay/ReplayCodec.h"

namespace rv {

/// A recording as a file: named text fields (what the recorder needs to set the run up again and to
/// check its outcome), the frames, and a checksum per block of frames. The file ends with a checksum
/// of all of it, so a damaged or cut file is refused rather than played.
class ReplayFile {
 public:
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<ReplayFrame> frames;
  /// The recorder's longer checksums, one per block of its frames.
  std::vector<std::uint32_t> blockChecks;

  /// The value of field `key`; "" when there is none.
  std::string Field(std::string_view key) const;
  bool HasField(std::string_view key) const;
  /// Sets `key`, replacing a value it had.
  void SetField(std::string_view key, std::string value);

  std::string Encode() const;
  /// Returns "" or what is wrong with `bytes`; `out` is only filled when they are sound.
  static std::string Decode(std::string_view bytes, ReplayFile& out);

  /// Written whole through a temporary file renamed over `path` (DataFile::Replace). "" or the error.
  std::string Write(const std::string& path) const;
  /// "" or why `path` could not be read or is not a sound recording.
  static std::string Read(const std::string& path, ReplayFile& out);

  /// Removes the oldest regular files ending in `extension` in `directory` (by when they were
  /// written, then by name) until at most `keep` remain, never `spare` (the file just written).
  /// Returns how many were removed.
  static int KeepNewest(const std::string& directory, std::string_view extension, std::size_t keep,
                        const std::string& spare = {});
};

}  // namespace rv
