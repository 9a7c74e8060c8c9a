// The ads settings file, read by its name.
#include <cstddef>
#include <cstdint>

#include "content/AdsSettings.h"
#include "fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rv::fuzz::Quiet();
  rv::content::AdsSettings settings;
  rv::content::LoadAdsSettings(rv::fuzz::WriteScratch("ads.json", data, size), settings);
  return 0;
}
