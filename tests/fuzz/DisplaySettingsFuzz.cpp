// The window settings (settings.json in the settings folder).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/DisplaySettings.h"
#include "fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rv::fuzz::Quiet();
  rv::fuzz::WriteScratch("settings.json", data, size);
  std::vector<std::string> warnings;
  const rv::app::DisplaySettings s = rv::app::DisplaySettings::Load(rv::fuzz::ScratchDir(), &warnings);
  // Whatever the file said, the window gets a size it can open and the volumes stay in range.
  if (s.width <= 0 || s.height <= 0 || s.musicVolume < 0 || s.musicVolume > 100 || s.effectsVolume < 0 ||
      s.effectsVolume > 100) {
    __builtin_trap();
  }
  return 0;
}
