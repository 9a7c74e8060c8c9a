#pragma once

#include <cstddef>
#include <vector>

namespace rv {

/// The last stage of the mix, on interleaved stereo frames in place: it takes away any offset from
/// zero that is left (a high-pass far below anything heard, about 5 Hz) and holds the peaks under
/// kCeiling with a look-ahead limiter, so that however many sounds coincide the sum never clips. The
/// limiter sees kLookAheadFrames ahead and lowers the level smoothly over that time before a peak
/// instead of bending the waveform at it, then lets it back up over about a tenth of a second: a pile
/// of sounds is heard a little quieter, never distorted. Below the ceiling nothing is changed but
/// the delay.
///
/// Everything is plain arithmetic on state it owns (no allocation after construction, no clock), so
/// the same input gives the same output on every machine and in every thread it runs on.
class MasterStage {
 public:
  /// -2 dBFS: the peaks between the samples stay below -1 dBFS.
  static constexpr float kCeiling = 0.794f;
  /// How far ahead the limiter looks (1.3 ms at 48 kHz), which is also how late the output is.
  static constexpr std::size_t kLookAheadFrames = 64;

  explicit MasterStage(int sampleRate);

  void Process(float* stereo, std::size_t frames);
  /// The level the limiter applies now: 1 when it is not acting.
  float Gain() const { return gain_; }

 private:
  float Required(float left, float right) const;

  float dcCoefficient_;
  float releaseCoefficient_;
  float dcIn_[2] = {0.0f, 0.0f};
  float dcOut_[2] = {0.0f, 0.0f};
  // The delayed frames (a ring of kLookAheadFrames + 1) and the gains they need.
  std::vector<float> delay_;
  std::vector<float> required_;
  // The smallest required gain over the last kLookAheadFrames + 1 frames, as a queue of candidates,
  // and the sum of those minima over the same span (smoothing them into a ramp).
  std::vector<std::size_t> minQueue_;
  std::size_t queueHead_ = 0;
  std::size_t queueSize_ = 0;
  std::vector<float> minima_;
  double minimaSum_;
  std::size_t at_ = 0;
  std::size_t seen_ = 0;
  float gain_ = 1.0f;
};

}  // namespace rv
