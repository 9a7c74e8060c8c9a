#include "platform/core/Random.h"

namespace rv {

// The distributions of <random> differ between standard libraries; these are written out so a seed
// gives the same race everywhere.
int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) {
    return minInclusive;
  }
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(engine_() % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
  double unit = static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740991.0);
  return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * unit);
}

}  // namespace rv
