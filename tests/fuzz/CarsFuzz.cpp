// The cars file (data/cars.json).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/CarLoader.h"
#include "fuzz/FuzzScratch.h"

// Hands the fuzzer's bytes to the cars parser straight from memory, so no scratch file is written.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rv::fuzz::Quiet();
  rv::content::ParseCars(std::string_view(reinterpret_cast<const char*>(data), size), "cars.json");
  return 0;
}
