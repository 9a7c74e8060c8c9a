#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "platform/audio/MasterStage.h"

namespace rv::test {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kLate = MasterStage::kLookAheadFrames;

float SineAt(std::size_t f, double hz, double peak) {
  return static_cast<float>(peak * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(f) / kRate));
}

TEST(MasterStageTest, AnOffsetIsTakenAwayAndASoundUnderTheCeilingPassesUnchangedButLate) {
  MasterStage stage(kRate);
  std::vector<float> s(2 * 2 * kRate);
  for (std::size_t f = 0; f < s.size() / 2; ++f) {
    s[2 * f] = SineAt(f, 1000.0, 0.5) + 0.2f;
    s[2 * f + 1] = SineAt(f, 1000.0, 0.5);
  }
  const std::vector<float> in = s;
  stage.Process(s.data(), s.size() / 2);
  double mean = 0.0;
  for (std::size_t f = kRate; f < 2 * static_cast<std::size_t>(kRate); ++f) {
    mean += s[2 * f];
    // The 1 kHz tone, kLate frames late, untouched but for the tiniest phase of the 5 Hz corner.
    ASSERT_NEAR(s[2 * f + 1], in[2 * (f - kLate) + 1], 3e-3f) << "frame " << f;
  }
  EXPECT_NEAR(mean / kRate, 0.0, 1e-3) << "the offset of 0.2 is gone within a second";
  EXPECT_FLOAT_EQ(stage.Gain(), 1.0f);
}

TEST(MasterStageTest, PeaksOverTheCeilingAreTurnedDownAheadOfTimeSmoothlyAndLetBackUp) {
  MasterStage stage(kRate);
  // Quiet, then a burst at four times full scale for 50 ms, then quiet again.
  const std::size_t frames = kRate;
  std::vector<float> s(2 * frames);
  for (std::size_t f = 0; f < frames; ++f) {
    const bool burst = f >= 10000 && f < 12400;
    const float v = SineAt(f, 500.0, burst ? 4.0 : 0.3);
    s[2 * f] = v;
    s[2 * f + 1] = -v;
  }
  const std::vector<float> in = s;
  std::vector<float> gains;
  for (std::size_t f = 0; f < frames; ++f) {
    stage.Process(s.data() + 2 * f, 1);
    gains.push_back(stage.Gain());
  }
  float peak = 0.0f;
  for (const float v : s) {
    peak = std::max(peak, std::abs(v));
  }
  EXPECT_LE(peak, MasterStage::kCeiling * 1.0001f) << "never over the ceiling";
  EXPECT_GT(peak, 0.95f * MasterStage::kCeiling);
  // The level was already down when the burst came out (kLate frames after it went in).
  EXPECT_LT(gains[10000 + kLate], 0.25f);
  EXPECT_FLOAT_EQ(gains[10000 - kLate - 10], 1.0f) << "nothing turned down long before";
  float largestChange = 0.0f;
  for (std::size_t f = 1; f < gains.size(); ++f) {
    largestChange = std::max(largestChange, std::abs(gains[f] - gains[f - 1]));
  }
  EXPECT_LT(largestChange, 2.0f / static_cast<float>(kLate)) << "the level ramps, it does not jump";
  EXPECT_GT(gains[12400 + kLate + kRate / 2], 0.97f) << "back up half a second later";
  // The quiet passage after it comes through at its own level again.
  EXPECT_NEAR(s[2 * (frames - 1)], in[2 * (frames - 1 - kLate)], 0.01f);
}

}  // namespace
}  // namespace rv::test
