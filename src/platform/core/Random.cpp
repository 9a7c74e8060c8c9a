#include "platform/core/Random.h"

#include <sstream>

namespace rv {

// The distributions of <random> differ between standard libraries; these are written out so a seed
// gives the same race everywhere.
std::string Random::SaveState() const {
  std::ostringstream out;
  out << engine_;
  return out.str();
}

bool Random::LoadState(const std::string& state) {
  std::istringstream in(state);
  std::mt19937_64 loaded;
  in >> loaded;
  if (in.fail()) {
    return false;
  }
  engine_ = loaded;
  return true;
}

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
