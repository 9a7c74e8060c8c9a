// A track file (data/tracks/levelN.json).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/TrackLoader.h"
#include "fuzz/FuzzScratch.h"

// Drops whatever the track parser returns, so an input fails only by crashing, hanging or throwing
// out of here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rv::fuzz::Quiet();
  rv::content::ParseTrack(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  return 0;
}
