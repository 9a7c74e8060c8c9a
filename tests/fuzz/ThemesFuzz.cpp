// The themes file (data/themes.json).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/ThemeLoader.h"
#include "fuzz/FuzzScratch.h"

// Parses the input as a view of exactly `size` bytes, with no NUL promised after the last one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rv::fuzz::Quiet();
  rv::content::ParseThemes(std::string_view(reinterpret_cast<const char*>(data), size), "themes.json");
  return 0;
}
