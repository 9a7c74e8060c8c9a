/*
 * Measures whole buffers of interleaved stereo, where frame f holds left at 2 * f and right at 2 *
 * f + 1, so a caller's buffer must hold 2 * frames floats. Both loudness readings go through
 * BlockPowers, which filters each side and returns plain mean squares; Lufs turns them into a
 * logarithmic level afterwards. TruePeak starts from SamplePeak and adds points interpolated with
 * a table built on its first call. The offset, jump and level readings use the samples unweighted.
 * No reading leaves state for the next, so they can be called in any order.
 */
#include "platform/audio/MixMeter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace rv {
namespace {

/// One second-order section, direct form I in doubles.
struct Biquad {
  // Coefficients are already divided by a0, which is why no a0 is kept. The defaults pass the
  // input through unchanged.
  double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
  // The last two inputs and outputs. They belong to one signal, so each side needs its own
  // section.
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

  double Next(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value moves first; storing x in x1 before this would lose the sample that x2
    // needs.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

/// The two stages of BS.1770's K-weighting: a shelf of about +4 dB above 1.5 kHz (the head's effect
/// on what reaches the ear) and a high-pass at about 38 Hz. The standard gives the coefficients at
/// 48 kHz; they are derived here from the analogue filters they were taken from, so any rate works and
/// 48 kHz gives the standard's figures.
std::array<Biquad, 2> KWeighting(int sampleRate) {
  const double rate = sampleRate;
  std::array<Biquad, 2> k;
  {
    const double f0 = 1681.974450955533;
    const double gainDb = 3.999843853973347;
    const double q = 0.7071752369554196;
    // The tangent makes up for the bilinear transform's bending of the frequency axis, so the
    // corner stays at f0 whatever the rate.
    const double kk = std::tan(std::numbers::pi * f0 / rate);
    // The shelf's gain as an amplitude, about 1.585. It is reached at the top of the band, while
    // at 0 Hz the coefficients give exactly 1.
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + kk / q + kk * kk;
    Biquad& s = k[0];
    s.b0 = (vh + vb * kk / q + kk * kk) / a0;
    s.b1 = 2.0 * (kk * kk - vh) / a0;
    s.b2 = (vh - vb * kk / q + kk * kk) / a0;
    s.a1 = 2.0 * (kk * kk - 1.0) / a0;
    s.a2 = (1.0 - kk / q + kk * kk) / a0;
  }
  {
    const double f0 = 38.13547087602444;
    const double q = 0.5003270373238773;
    const double kk = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1.0 + kk / q + kk * kk;
    Biquad& s = k[1];
    // The numerator is not divided by a0, so far above the corner the gain is a0 itself: about
    // 1.005 at 48 kHz.
    s.b0 = 1.0;
    s.b1 = -2.0;
    s.b2 = 1.0;
    s.a1 = 2.0 * (kk * kk - 1.0) / a0;
    s.a2 = (1.0 - kk / q + kk * kk) / a0;
  }
  return k;
}

// A mean square of 1 gives -0.691. Zero has no logarithm and gets -1000, which lies below kSilence
// and so fails the absolute gate.
double Lufs(double meanSquare) {
  return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10(meanSquare) : -1000.0;
}

/// The mean square of each 400 ms block (both sides summed, as BS.1770 weighs left and right at 1),
/// one block every 100 ms.
std::vector<double> BlockPowers(const float* stereo, std::size_t frames, int sampleRate) {
  std::vector<double> blocks;
  if (sampleRate <= 0) {
    return blocks;
  }
  // At 48 kHz a step is 4800 frames and a block 19200. A rate under 10 Hz rounds down to a step of
  // 0, which could neither complete a quarter nor serve as a divisor.
  const auto step = static_cast<std::size_t>(sampleRate / 10);
  if (step == 0) {
    return blocks;
  }
  // Indexed by side, then stage. The filters run on through the whole buffer, because restarting
  // them at each block would add a new settling transient every time.
  std::array<std::array<Biquad, 2>, 2> filters{KWeighting(sampleRate), KWeighting(sampleRate)};
  // The weighted power of each 100 ms quarter; a block is four quarters in a row.
  std::vector<double> quarters;
  double sum = 0.0;
  std::size_t inQuarter = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    for (std::size_t side = 0; side < 2; ++side) {
      double v = stereo[2 * f + side];
      v = filters[side][0].Next(v);
      v = filters[side][1].Next(v);
      sum += v * v;
    }
    if (++inQuarter == step) {
      // Quarters hold sums, not means; the division by 4 * step comes once per block. Frames after
      // the last full quarter are dropped.
      quarters.push_back(sum);
      sum = 0.0;
      inQuarter = 0;
    }
  }
  // Each block shares three quarters with the one before: one second makes 10 quarters and 7
  // blocks, and fewer than 4 quarters make none.
  for (std::size_t q = 3; q < quarters.size(); ++q) {
    const double block = quarters[q - 3] + quarters[q - 2] + quarters[q - 1] + quarters[q];
    blocks.push_back(block / static_cast<double>(4 * step));
  }
  return blocks;
}

/// Four-times oversampling by windowed sinc: the three points between each pair of samples.
constexpr int kTapsEachSide = 8;
constexpr int kPhases = 4;

// Row p holds the weights for a point p / 4 of a frame after a sample. Tap 7 falls on that sample
// and tap 8 on the next. The window reaches zero 8.5 frames out, beyond the furthest tap, so every
// tap counts.
std::array<std::array<double, 2 * kTapsEachSide>, kPhases> InterpolationTaps() {
  std::array<std::array<double, 2 * kTapsEachSide>, kPhases> taps{};
  for (int p = 0; p < kPhases; ++p) {
    const double offset = static_cast<double>(p) / kPhases;
    double total = 0.0;
    for (int m = 0; m < 2 * kTapsEachSide; ++m) {
      // The sample m - (kTapsEachSide - 1) frames from the one before the point.
      const double t = static_cast<double>(m - (kTapsEachSide - 1)) - offset;
      const double sinc = t == 0.0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
      const double window = 0.5 * (1.0 + std::cos(std::numbers::pi * t / (kTapsEachSide + 0.5)));
      taps[p][m] = sinc * window;
      total += taps[p][m];
    }
    // A constant stays that constant between the samples.
    for (double& v : taps[p]) {
      v /= total;
    }
  }
  return taps;
}

}  // namespace

double MixMeter::Decibels(double linear) {
  return linear > 0.0 ? std::max(20.0 * std::log10(linear), kSilence) : kSilence;
}

std::vector<double> MixMeter::MomentaryLoudness(const float* stereo, std::size_t frames, int sampleRate) {
  std::vector<double> out;
  for (const double power : BlockPowers(stereo, frames, sampleRate)) {
    // Raises the -1000 of a silent block to kSilence, keeping one entry for each block.
    out.push_back(std::max(Lufs(power), kSilence));
  }
  return out;
}

double MixMeter::IntegratedLoudness(const float* stereo, std::size_t frames, int sampleRate) {
  const std::vector<double> blocks = BlockPowers(stereo, frames, sampleRate);
  // Averages power, not decibels: blocks at -20 and -40 LUFS average to about -23, not -30. A
  // block exactly at the gate is left out.
  auto gatedMean = [&](double gate) {
    double sum = 0.0;
    std::size_t count = 0;
    for (const double power : blocks) {
      if (Lufs(power) > gate) {
        sum += power;
        ++count;
      }
    }
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
  };
  const double ungated = gatedMean(kSilence);
  // Zero can only mean that no block passed, since a block that passes has a power above zero.
  if (ungated <= 0.0) {
    return kSilence;
  }
  const double relative = Lufs(ungated) - 10.0;
  const double gated = gatedMean(relative);
  return gated > 0.0 ? std::max(Lufs(gated), kSilence) : kSilence;
}

double MixMeter::SamplePeak(const float* stereo, std::size_t frames) {
  double peak = 0.0;
  for (std::size_t i = 0; i < 2 * frames; ++i) {
    peak = std::max(peak, static_cast<double>(std::abs(stereo[i])));
  }
  return peak;
}

double MixMeter::TruePeak(const float* stereo, std::size_t frames) {
  static const auto taps = InterpolationTaps();
  // Starting from the samples means the result is never below SamplePeak, and phase 0 can be
  // skipped below.
  double peak = SamplePeak(stereo, frames);
  const auto count = static_cast<long>(frames);
  for (int side = 0; side < 2; ++side) {
    // Frames outside the buffer read as silence. The index is signed because the taps reach 7
    // frames before f.
    auto at = [&](long f) { return f >= 0 && f < count ? static_cast<double>(stereo[2 * f + side]) : 0.0; };
    for (long f = 0; f + 1 < count; ++f) {
      for (int p = 1; p < kPhases; ++p) {
        double v = 0.0;
        for (int m = 0; m < 2 * kTapsEachSide; ++m) {
          v += taps[p][m] * at(f + m - (kTapsEachSide - 1));
        }
        peak = std::max(peak, std::abs(v));
      }
    }
  }
  return peak;
}

std::vector<MixMeter::Offset> MixMeter::OffsetPerSecond(const float* stereo, std::size_t frames,
                                                        int sampleRate) {
  std::vector<Offset> out;
  if (sampleRate <= 0) {
    return out;
  }
  const auto second = static_cast<std::size_t>(sampleRate);
  for (std::size_t from = 0; from < frames; from += second) {
    const std::size_t to = std::min(frames, from + second);
    // Only the last stretch can be short. At 48 kHz a tail of 4800 frames is kept and one of 4799
    // dropped; a kept tail is divided by its own length.
    if (to - from < second / 10) {
      break;
    }
    double left = 0.0;
    double right = 0.0;
    for (std::size_t f = from; f < to; ++f) {
      left += stereo[2 * f];
      right += stereo[2 * f + 1];
    }
    const auto n = static_cast<double>(to - from);
    out.push_back({left / n, right / n});
  }
  return out;
}

std::vector<MixMeter::Jump> MixMeter::Jumps(const float* stereo, std::size_t frames, float bound) {
  std::vector<Jump> out;
  // Frame 0 has no predecessor, so a buffer that starts away from zero reports no jump there.
  // Results come in frame order, left before right, with the sign of the change kept.
  for (std::size_t f = 1; f < frames; ++f) {
    for (int side = 0; side < 2; ++side) {
      const float change = stereo[2 * f + side] - stereo[2 * (f - 1) + side];
      if (std::abs(change) > bound) {
        out.push_back({f, side, change});
      }
    }
  }
  return out;
}

std::vector<MixMeter::Level> MixMeter::Levels(const float* stereo, std::size_t frames,
                                              std::size_t windowFrames) {
  std::vector<Level> out;
  // A window of 0 would never move the loop below forward.
  if (windowFrames == 0) {
    return out;
  }
  // Only full windows count: 1000 frames in windows of 480 give two levels, and the last 40 frames
  // are left out.
  for (std::size_t from = 0; from + windowFrames <= frames; from += windowFrames) {
    double left = 0.0;
    double right = 0.0;
    for (std::size_t f = from; f < from + windowFrames; ++f) {
      left += static_cast<double>(stereo[2 * f]) * stereo[2 * f];
      right += static_cast<double>(stereo[2 * f + 1]) * stereo[2 * f + 1];
    }
    const auto n = static_cast<double>(windowFrames);
    out.push_back({std::sqrt(left / n), std::sqrt(right / n)});
  }
  return out;
}

}  // namespace rv
