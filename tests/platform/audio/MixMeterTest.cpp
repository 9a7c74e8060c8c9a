#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "platform/audio/MixMeter.h"

namespace rv::test {
namespace {

constexpr int kRate = 48000;

/// Stereo: a sine of `hz` at `peak` on both sides for `seconds`.
std::vector<float> Sine(double hz, double peak, double seconds, double phase = 0.0) {
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  std::vector<float> s(2 * frames);
  for (std::size_t f = 0; f < frames; ++f) {
    const auto v = static_cast<float>(
        peak * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(f) / kRate + phase));
    s[2 * f] = v;
    s[2 * f + 1] = v;
  }
  return s;
}

double Integrated(const std::vector<float>& s) {
  return MixMeter::IntegratedLoudness(s.data(), s.size() / 2, kRate);
}

TEST(MixMeterTest, ASineOnBothSidesReadsItsPeakLevelInLufsAtOneKilohertz) {
  // The reference of ITU-R BS.1770: 997 Hz on both channels reads, in LUFS, its level in dBFS
  // (the K-weighting lifts 1 kHz by the 0.691 dB the formula takes away).
  for (const double dbfs : {-23.0, -18.0, -6.0}) {
    EXPECT_NEAR(Integrated(Sine(997.0, std::pow(10.0, dbfs / 20.0), 5.0)), dbfs, 0.1) << dbfs << " dBFS";
  }
  // The weighting: low frequencies count for less, the presence region for more.
  EXPECT_LT(Integrated(Sine(40.0, 0.1, 5.0)), Integrated(Sine(997.0, 0.1, 5.0)) - 1.0);
  EXPECT_GT(Integrated(Sine(4000.0, 0.1, 5.0)), Integrated(Sine(997.0, 0.1, 5.0)) + 2.0);
}

TEST(MixMeterTest, SilenceAndQuietPassagesAreGatedOut) {
  std::vector<float> loud = Sine(997.0, 0.1, 5.0);  // -20 LUFS
  std::vector<float> withSilence = loud;
  withSilence.resize(withSilence.size() * 3, 0.0f);  // ten seconds of silence after it
  // (The three blocks across the end of the tone count, part silent: a little under -20.)
  EXPECT_NEAR(Integrated(withSilence), -20.0, 0.2) << "the absolute gate leaves silence out";
  // 30 dB down: under the relative gate (10 LU below the rest), so it does not pull the figure down.
  std::vector<float> quiet = Sine(997.0, 0.1 * std::pow(10.0, -30.0 / 20.0), 5.0);
  std::vector<float> both = loud;
  both.insert(both.end(), quiet.begin(), quiet.end());
  EXPECT_NEAR(Integrated(both), -20.0, 0.2);
  // 6 dB down is counted: the figure falls between the two.
  std::vector<float> half = Sine(997.0, 0.05, 5.0);
  std::vector<float> mixed = loud;
  mixed.insert(mixed.end(), half.begin(), half.end());
  EXPECT_LT(Integrated(mixed), -21.0);
  EXPECT_GT(Integrated(mixed), -26.0);
  EXPECT_EQ(Integrated(std::vector<float>(2 * kRate, 0.0f)), MixMeter::kSilence);
}

TEST(MixMeterTest, TheTruePeakFindsWhatLiesBetweenTheSamples) {
  // A quarter of the rate, 45 degrees off: every sample sits at 0.707 of the wave's peak.
  const std::vector<float> s = Sine(kRate / 4.0, 0.5, 0.1, std::numbers::pi / 4.0);
  EXPECT_NEAR(MixMeter::SamplePeak(s.data(), s.size() / 2), 0.5 * std::sqrt(0.5), 1e-4);
  EXPECT_NEAR(MixMeter::TruePeak(s.data(), s.size() / 2), 0.5, 0.01);
  const std::vector<float> low = Sine(100.0, 0.3, 0.1);
  EXPECT_NEAR(MixMeter::TruePeak(low.data(), low.size() / 2), 0.3, 0.002);
  EXPECT_NEAR(MixMeter::Decibels(0.5), -6.02, 0.01);
}

TEST(MixMeterTest, OffsetsJumpsAndLevelsAreFoundWhereTheyAre) {
  std::vector<float> s = Sine(1000.0, 0.2, 3.0);
  for (std::size_t f = kRate; f < 2 * static_cast<std::size_t>(kRate); ++f) {
    s[2 * f] += 0.01f;  // the left side off centre in the second second
  }
  s[2 * 100000 + 1] += 0.5f;  // one click on the right
  const std::vector<MixMeter::Offset> offsets = MixMeter::OffsetPerSecond(s.data(), s.size() / 2, kRate);
  ASSERT_EQ(offsets.size(), 3u);
  EXPECT_NEAR(offsets[0].left, 0.0, 1e-5);
  EXPECT_NEAR(offsets[1].left, 0.01, 1e-5);
  EXPECT_NEAR(offsets[1].right, 0.0, 1e-5);
  EXPECT_NEAR(offsets[2].right, 0.5 / kRate, 1e-5);
  const std::vector<MixMeter::Jump> jumps = MixMeter::Jumps(s.data(), s.size() / 2, 0.2f);
  ASSERT_EQ(jumps.size(), 2u) << "up onto the click and down from it";
  EXPECT_EQ(jumps[0].frame, 100000u);
  EXPECT_EQ(jumps[0].side, 1);
  EXPECT_GT(jumps[0].size, 0.4f);
  const std::vector<MixMeter::Level> levels = MixMeter::Levels(s.data(), 4800, 4800);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_NEAR(levels[0].left, 0.2 / std::sqrt(2.0), 1e-3);
}

}  // namespace
}  // namespace rv::test
