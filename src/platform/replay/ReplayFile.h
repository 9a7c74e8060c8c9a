#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/replay/ReplayCodec.h"

namespace rv {

class ReplayFile;

/// How a recording is read: what may stop it before its frames, and whether it may have any.
struct ReplayReadOptions {
  /// Looks at the fields alone, before a single frame is decoded: "" to go on, else why the file is
  /// not to be read further (another build's recording, say), which is what Decode returns then.
  std::function<std::string(const ReplayFile&)> vet;
  /// False for a file that holds no frames (a ghost): one that claims some is refused unread.
  bool frames = true;
};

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

  /// More frames than this are refused before anything is made of them: over an hour of play at 60
  /// frames a second, four minutes at the 1000 a headless run can be asked for. A run of unchanged
  /// frames costs one number in the file, so the file's size alone cannot bound what it asks for.
  static constexpr std::uint64_t kMaxFrames = 1U << 18;
  /// A recording is small; a larger file is not one and is not even read.
  static constexpr std::uintmax_t kMaxFileBytes = 16U << 20;


  std::string Encode() const;
  /// Returns "" or what is wrong with `bytes`; `out` is only filled when they are sound.
  static std::string Decode(std::string_view bytes, ReplayFile& out, const ReplayReadOptions& options = {});

  /// Written whole through a temporary file renamed over `path` (DataFile::Replace). "" or the error.
  std::string Write(const std::string& path) const;
  /// Written as a new file at `path`, never over one that is there (DataFile::CreateNew): `taken`
  /// tells that the name was in use, and nothing was written then. "" or the error.
  std::string WriteNew(const std::string& path, bool& taken) const;
  /// "" or why `path` could not be read or is not a sound recording.
  static std::string Read(const std::string& path, ReplayFile& out, const ReplayReadOptions& options = {});

  /// Removes the oldest regular files ending in `extension` in `directory` (by when they were
  /// written, then by name) until at most `keep` remain, never `spare` (the file just written).
  /// Returns how many were removed.
  static int KeepNewest(const std::string& directory, std::string_view extension, std::size_t keep,
                        const std::string& spare = {});
};

}  // namespace rv
