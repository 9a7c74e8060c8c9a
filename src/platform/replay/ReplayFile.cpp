/*
 * Turns a recording into one byte string and back, keeps it on disk and prunes old files. Encode
 * writes a magic, a format byte, the fields, the packed frames and the block checksums, then a
 * checksum over all of that; Decode reads in the same order, so the two must change together.
 * Decode tests that last checksum first, bounds each count before using it, and unpacks the frames
 * last. Write and Read put the disk around these two, while KeepNewest goes by file names and
 * write times alone.
 */
#include "platform/replay/ReplayFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/core/DataFile.h"

namespace rv {

namespace {

constexpr std::string_view kMagic = "RVRP";
constexpr std::uint8_t kFormat = 1;
constexpr std::uint64_t kMaxFields = 4096;

std::uint32_t Fnv1a(std::string_view bytes) {
  std::uint32_t h = 2166136261U;
  for (char c : bytes) {
    // The cast matters where char is signed: byte 0x80 would otherwise widen to 0xFFFFFF80 and
    // flip the upper 24 bits too.
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619U;
  }
  return h;
}

void PutString(std::string& out, std::string_view s) {
  ReplayCodec::PutVarint(out, s.size());
  out.append(s);
}

bool ReadString(ReplayCodec::Reader& in, std::string& s) {
  std::uint64_t n = 0;
  std::string_view bytes;
  // The length is held against the bytes left while still 64 bits wide: with a 32-bit size_t, 2^32
  // + 3 would be cut to 3 and pass.
  if (!in.Varint(n) || n > in.Left() || !in.Bytes(static_cast<std::size_t>(n), bytes)) {
    return false;
  }
  s.assign(bytes);
  return true;
}

}  // namespace

// A missing key and an empty value look the same here; HasField tells them apart. Decode does not
// refuse a repeated key, and the first one wins.
std::string ReplayFile::Field(std::string_view key) const {
  for (const auto& [k, v] : fields) {
    if (k == key) {
      return v;
    }
  }
  return {};
}

bool ReplayFile::HasField(std::string_view key) const {
  return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == key; });
}

// A replaced value keeps its place in the list, and so in the encoded file; a new key goes to the
// end.
void ReplayFile::SetField(std::string_view key, std::string value) {
  for (auto& [k, v] : fields) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  fields.emplace_back(std::string(key), std::move(value));
}

std::string ReplayFile::Encode() const {
  std::string out(kMagic);
  out.push_back(static_cast<char>(kFormat));
  ReplayCodec::PutVarint(out, fields.size());
  for (const auto& [k, v] : fields) {
    PutString(out, k);
    PutString(out, v);
  }
  // The frame count stands beside the stream's length because the codec must be told how many
  // frames to read.
  ReplayCodec::PutVarint(out, frames.size());
  PutString(out, ReplayCodec::Encode(frames));
  ReplayCodec::PutVarint(out, blockChecks.size());
  for (std::uint32_t c : blockChecks) {
    ReplayCodec::PutU32(out, c);
  }
  // The sum is worked out before PutU32 appends to the string, so it covers everything from the
  // magic on but not its own four bytes.
  ReplayCodec::PutU32(out, Fnv1a(out));
  return out;
}

std::string ReplayFile::Decode(std::string_view bytes, ReplayFile& out, const ReplayReadOptions& options) {
  // The least size is 9 bytes: 4 of magic, 1 of format and 4 of checksum. This also keeps the
  // subtractions of 4 below from wrapping.
  if (bytes.size() < kMagic.size() + 5 || bytes.substr(0, kMagic.size()) != kMagic) {
    return "not a recording";
  }
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  ReplayCodec::Reader tail(bytes.substr(bytes.size() - 4));
  std::uint32_t sum = 0;
  tail.U32(sum);
  if (sum != Fnv1a(body)) {
    return "the recording is damaged (its checksum does not match)";
  }
  ReplayCodec::Reader in(body.substr(kMagic.size()));
  std::uint8_t format = 0;
  in.Byte(format);
  if (format != kFormat) {
    return "a recording format this game does not read (" + std::to_string(format) + ")";
  }
  ReplayFile file;
  std::uint64_t count = 0;
  // Every field costs at least its two lengths: a count beyond that is not a count of fields.
  if (!in.Varint(count) || count > kMaxFields || count > in.Left() / 2) {
    return "damaged fields";
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string k;
    std::string v;
    if (!ReadString(in, k) || !ReadString(in, v)) {
      return "damaged fields";
    }
    file.fields.emplace_back(std::move(k), std::move(v));
  }
  std::uint64_t frameCount = 0;
  std::uint64_t streamBytes = 0;
  std::string_view stream;
  if (!in.Varint(frameCount) || frameCount > kMaxFrames || !in.Varint(streamBytes) ||
      streamBytes > in.Left() || !in.Bytes(static_cast<std::size_t>(streamBytes), stream)) {
    return "damaged frames";
  }
  // Every frame that is not part of a run costs at least a byte, and every run too.
  if (frameCount > 0 && stream.empty()) {
    return "damaged frames";
  }
  if (!options.frames && frameCount > 0) {
    return "it holds frames, which this kind of file never does";
  }
  // Each checksum takes 4 bytes, so the reads below cannot run out. With 9 bytes left a count of 2
  // passes, and the byte left over is then refused as a damaged ending.
  if (!in.Varint(count) || count > in.Left() / 4) {
    return "damaged block checksums";
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint32_t c = 0;
    in.U32(c);
    file.blockChecks.push_back(c);
  }
  if (in.Failed() || in.Left() != 0) {
    return "damaged ending";
  }
  // What the file is for is settled before its frames cost anything.
  if (options.vet) {
    if (std::string refusal = options.vet(file); !refusal.empty()) {
      return refusal;
    }
  }
  if (std::string error = ReplayCodec::Decode(stream, static_cast<std::size_t>(frameCount), file.frames);
      !error.empty()) {
    return error;
  }
  // The only write to `out`: each earlier return leaves the caller's object as it was.
  out = std::move(file);
  return {};
}

std::string ReplayFile::Write(const std::string& path) const {
  return DataFile::Replace(path, Encode());
}

std::string ReplayFile::WriteNew(const std::string& path, bool& taken) const {
  return DataFile::CreateNew(path, Encode(), taken);
}

std::string ReplayFile::Read(const std::string& path, ReplayFile& out, const ReplayReadOptions& options) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    return "no such file";
  }
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) {
    return "too large for a recording";
  }
  std::ifstream in(path, std::ios::binary);
  // Read straight into one string of the size found: no growing copies of a large file.
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // A file that shrank since its size was taken fails the read; one that grew still has a byte to
  // peek at.
  if (!in || in.peek() != std::ifstream::traits_type::eof()) {
    return "cannot be read (or it changed while it was read)";
  }
  return Decode(bytes, out, options);
}

int ReplayFile::KeepNewest(const std::string& directory, std::string_view extension, std::size_t keep,
                           const std::string& spare) {
  std::error_code ec;
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    const std::string name = entry.path().filename().string();
    // is_regular_file follows links, so links are ruled out separately. A name that is nothing but
    // the extension does not count.
    if (entry.is_regular_file(ec) && !entry.is_symlink(ec) && name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
      found.push_back(entry.path());
    }
  }
  if (found.size() <= keep) {
    return 0;
  }
  // Oldest written first; the name (its date and time) among files written at the same moment.
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> byAge;
  for (const std::filesystem::path& p : found) {
    byAge.emplace_back(std::filesystem::last_write_time(p, ec), p);
  }
  // Pairs compare by time first and by path on a tie. The times were fetched beforehand, so the
  // sort works on fixed values.
  std::sort(byAge.begin(), byAge.end());
  for (std::size_t i = 0; i < found.size(); ++i) {
    found[i] = byAge[i].second;
  }
  if (!spare.empty()) {
    // Paths are compared as written, not resolved: `spare` must be spelled as `directory` joined
    // with the file's name, or it is not found.
    auto it = std::find(found.begin(), found.end(), std::filesystem::path(spare));
    if (it != found.end()) {
      // Kept as if it were the newest.
      std::rotate(it, it + 1, found.end());
    }
  }
  int removed = 0;
  // With 5 files and `keep` 3, indices 0 and 1 go, the two oldest. A file that cannot be removed
  // is not counted.
  for (std::size_t i = 0; i + keep < found.size(); ++i) {
    if (std::filesystem::remove(found[i], ec)) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace rv
