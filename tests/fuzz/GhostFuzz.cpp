// A ghost file's bytes, as a race of its level reads them at its start.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzScratch.h"
#include "race/Ghost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rv::fuzz::Quiet();
  rv::race::GhostLap lap;
  if (rv::race::GhostLap::Decode(std::string_view(reinterpret_cast<const char*>(data), size), 1, lap, 10.0f)
          .empty()) {
    if (!(lap.lapSeconds >= 10.0f) || lap.samples.empty()) {
      __builtin_trap();
    }
    lap.At(lap.lapSeconds * 0.5);
  }
  return 0;
}
