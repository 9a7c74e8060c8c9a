/*
 * Settles which garage position races: a value handed over wins, otherwise the stored key is read,
 * with 1 as the fallback.
 */
#include "race/SelectedCar.h"

#include <string>

#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"

namespace rv::race {

int SelectedCar::GaragePosition(std::string_view reader) {
  const progress::IntKey& key = progress::kSelectedPlayerCar;
  if (!key.Exists()) {
    Log::Warning(std::string(reader) + ": " + key.Name() + " is not set; racing with garage position 1");
    return 1;
  }
  const int k = key.Get();
  if (k < 1 || k > kGarageSize) {
    Log::Warning(std::string(reader) + ": " + key.Name() + " is " + std::to_string(k) + ", outside 1 to " +
                 std::to_string(kGarageSize) + "; racing with garage position 1");
    return 1;
  }
  return k;
}

int SelectedCar::GivenOrStored(int given, std::string_view reader) {
  // A given value is not held to kGarageSize, so callers must still check it before indexing; zero
  // and negatives both read the store.
  return given > 0 ? given : GaragePosition(reader);
}

}  // namespace rv::race
