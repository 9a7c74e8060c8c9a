#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace rv {

/// The game's one source of chance. Seeded from the command line (or a fixed default), so that a
/// headless run repeats exactly.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void Seed(std::uint64_t seed) { engine_.seed(seed); }
  /// The whole state as text, and back: a recording carries the chance a race started with.
  std::string SaveState() const;
  /// False, and the state unchanged, when `state` is not one SaveState wrote.
  bool LoadState(const std::string& state);
  /// An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  /// A float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  /// A float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace rv
