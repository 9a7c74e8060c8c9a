/*
 * Converts interleaved float samples to a RIFF WAVE file and back. Write checks the frame shape
 * and the size, builds the whole header in memory, then sends header and samples to the file. Read
 * loads the file whole and walks its chunks in order up to the first data chunk, which must come
 * after a usable fmt chunk. The Put and Get helpers spell out the header's little-endian byte
 * order.
 */
#include "platform/audio/WavFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace rv {
namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;

void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }
}

std::uint32_t Get32(const std::string& in, std::size_t at) {
  std::uint32_t v = 0;
  // Starts at the highest byte, so the bytes 01 02 00 00 give 0x0201, or 513. The unsigned cast
  // keeps a byte of 0x80 or more from spreading its sign into the higher bits. The caller makes
  // sure that all four bytes exist.
  for (int i = 3; i >= 0; --i) {
    v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  }
  return v;
}

std::uint16_t Get16(const std::string& in, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(in[at]) |
                                    (static_cast<unsigned char>(in[at + 1]) << 8));
}

}  // namespace

std::string WavFile::Write(const std::string& path) const {
  // The channel test comes first because the remainder would otherwise divide by zero. Three
  // samples in two channels are refused; no samples at all pass and give an empty data chunk.
  if (channels < 1 || sampleRate <= 0 || samples.size() % static_cast<std::size_t>(channels) != 0) {
    return "the samples do not make whole frames at a positive rate";
  }
  const std::uint64_t dataBytes = samples.size() * 4;
  // Chunk sizes are 32-bit. The 64 bytes held back cover the 50 that the RIFF size below adds to
  // dataBytes.
  if (dataBytes > 0xffffffffull - 64) {
    return "too long for a WAVE file";
  }
  const auto frames = static_cast<std::uint32_t>(samples.size() / static_cast<std::size_t>(channels));
  std::string head;
  head += "RIFF";
  // A float file carries the extended format block and a fact chunk (its frame count).
  Put32(head, static_cast<std::uint32_t>(4 + (8 + 18) + (8 + 4) + 8 + dataBytes));
  head += "WAVE";
  head += "fmt ";
  // 16 basic bytes plus the 2-byte extension length, written last as 0.
  Put32(head, 18);
  Put16(head, kFloat);
  Put16(head, static_cast<std::uint16_t>(channels));
  Put32(head, static_cast<std::uint32_t>(sampleRate));
  // Bytes per second: 48000 Hz in stereo gives 48000 * 2 * 4 = 384000, with 8 bytes per frame in
  // the next field.
  Put32(head, static_cast<std::uint32_t>(sampleRate) * static_cast<std::uint32_t>(channels) * 4);
  Put16(head, static_cast<std::uint16_t>(channels * 4));
  Put16(head, 32);
  Put16(head, 0);
  head += "fact";
  Put32(head, 4);
  Put32(head, frames);
  head += "data";
  Put32(head, static_cast<std::uint32_t>(dataBytes));

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    return "cannot write " + path;
  }
  file.write(head.data(), static_cast<std::streamsize>(head.size()));
  // Little-endian on every machine the game is built for, as the format wants.
  static_assert(sizeof(float) == 4);
  file.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(dataBytes));
  // Closing flushes what is still buffered, so a late write failure shows in the check below.
  file.close();
  if (!file) {
    return "cannot write " + path;
  }
  return {};
}

std::string WavFile::Read(const std::string& path, WavFile& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return "cannot read " + path;
  }
  const std::string in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (in.size() < 12 || in.compare(0, 4, "RIFF") != 0 || in.compare(8, 4, "WAVE") != 0) {
    return path + " is not a WAVE file";
  }
  std::uint16_t format = 0;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t bits = 0;
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= in.size();) {
    const std::string id = in.substr(at, 4);
    const std::uint32_t size = Get32(in, at + 4);
    const std::size_t body = at + 8;
    if (body + size > in.size()) {
      return path + ": the " + id + " chunk runs past the end of the file";
    }
    if (id == "fmt " && size >= 16) {
      format = Get16(in, body);
      channels = Get16(in, body + 2);
      rate = Get32(in, body + 4);
      bits = Get16(in, body + 14);
      // 0xfffe marks the extensible layout, whose real format code sits 24 bytes in; 26 bytes are
      // enough to hold it.
      if (format == 0xfffe && size >= 26) {
        format = Get16(in, body + 24);  // the sub-format's first two bytes
      }
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat || channels == 0 || rate == 0) {
        return path + ": no usable format before its samples";
      }
      // Filled apart from `out`, which the unsupported-format return below must leave alone.
      WavFile read;
      read.sampleRate = static_cast<int>(rate);
      read.channels = channels;
      if (format == kFloat && bits == 32) {
        read.samples.resize(size / 4);
        std::memcpy(read.samples.data(), in.data() + body, read.samples.size() * 4);
      } else if (format == kPcm && bits == 16) {
        read.samples.resize(size / 2);
        for (std::size_t i = 0; i < read.samples.size(); ++i) {
          // The signed cast restores negative values: -32768 becomes -1.0 and 16384 becomes 0.5.
          read.samples[i] = static_cast<float>(static_cast<std::int16_t>(Get16(in, body + 2 * i))) / 32768.0f;
        }
      } else {
        return path + ": only 32-bit float and 16-bit PCM samples are read";
      }
      // Drops an incomplete last frame: 7 stereo samples become 6.
      read.samples.resize(read.samples.size() - read.samples.size() % channels);
      out = std::move(read);
      return {};
    }
    // Chunks start on even offsets and the padding byte is not counted in the size, so a size of 5
    // moves 6 bytes past the body.
    at = body + size + (size & 1u);
  }
  return path + " holds no samples";
}

}  // namespace rv
