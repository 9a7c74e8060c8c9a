#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Input.h"

namespace rv {

/// One frame of a recording: what the frame was given and what its readers saw.
struct ReplayFrame {
  /// The real seconds handed to the frame, exactly.
  double realSeconds = 0.0;
  InputFrame input;
  /// The recorder's own bits for the frame (who drives, for a race).
  std::uint32_t marks = 0;
  /// The recorder's short checksum of the state the frame left, to find where a playback parts.
  std::uint8_t check = 0;
};

/// Packs a recording's frames small. Each frame is compared with the one before: a run of frames
/// equal in everything is one number, any other frame a mask of what changed followed by only the
/// changed parts (keys as the indices that flipped). A frame time that is a whole number of
/// microseconds (the window's loop gives those) is kept as its difference from the last one; any
/// other is kept whole, as its 8 bytes.
class ReplayCodec {
 public:
  static std::string Encode(const std::vector<ReplayFrame>& frames);
  /// Reads exactly `count` frames from `bytes`, all of it. Returns "" or what is wrong with it; on an
  /// error `frames` holds what was read before it. Room for `count` frames is taken at once: the
  /// caller bounds it (a run of frames costs one number, so `bytes` cannot).
  static std::string Decode(std::string_view bytes, std::size_t count, std::vector<ReplayFrame>& frames);

  // The little-endian pieces the replay formats are made of.
  static void PutVarint(std::string& out, std::uint64_t value);
  static void PutFloat(std::string& out, float value);
  static void PutDouble(std::string& out, double value);
  static void PutU32(std::string& out, std::uint32_t value);

  /// Reads from the front of a byte string; every read fails (and stays failed) past its end.
  class Reader {
   public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool Varint(std::uint64_t& value);
    bool Float(float& value);
    bool Double(double& value);
    bool U32(std::uint32_t& value);
    bool Byte(std::uint8_t& value);
    bool Bytes(std::size_t count, std::string_view& out);
    std::size_t Left() const { return bytes_.size() - at_; }
    bool Failed() const { return failed_; }

   private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
  };
};

}  // namespace rv
