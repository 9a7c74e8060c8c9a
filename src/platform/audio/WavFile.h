#pragma once

#include <string>
#include <vector>

namespace rv {

/// Sound in a RIFF WAVE file: 32-bit float samples, interleaved. Writing is what the game needs (a
/// rendered mix to listen to); reading takes back what it wrote, 16-bit PCM too, for the tools and tests
/// that measure such files.
class WavFile {
 public:
  int sampleRate = 48000;
  int channels = 2;
  std::vector<float> samples;

  /// Writes the file; an empty string when it was written, else what went wrong.
  std::string Write(const std::string& path) const;
  /// Reads `path` into a WavFile; an empty string when it was read, else what went wrong (and `out` is
  /// left as it was).
  static std::string Read(const std::string& path, WavFile& out);
};

}  // namespace rv
