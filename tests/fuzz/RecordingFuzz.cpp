// A recording's bytes, as `--replay`, a session script's `replay` and WATCH REPLAY read them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzScratch.h"
#include "platform/replay/ReplayCodec.h"
#include "platform/replay/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rv::fuzz::Quiet();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  rv::ReplayFile file;
  if (rv::ReplayFile::Decode(bytes, file).empty()) {
    // What was read is written back the same.
    rv::ReplayFile again;
    if (!rv::ReplayFile::Decode(file.Encode(), again).empty() || again.frames.size() != file.frames.size()) {
      __builtin_trap();
    }
  }
  // The frame stream on its own, with a count the bytes could stand for.
  std::vector<rv::ReplayFrame> frames;
  rv::ReplayCodec::Decode(bytes, size * 2, frames);
  return 0;
}
