// The window settings (settings.json in the settings folder).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/DisplaySettings.h"
#include "fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rv::fuzz::Quiet();
  rv::fuzz::WriteScratch("settings.json", data, size);
  std::string warning;
  const rv::app::DisplaySettings s = rv::app::DisplaySettings::Load(rv::fuzz::ScratchDir(), &warning);
  // Whatever the file said, the window gets a size it can open.
  if (s.width <= 0 || s.height <= 0) {
    __builtin_trap();
  }
  return 0;
}
