#pragma once

#include <cstddef>
#include <vector>

namespace rv {

/// What a meter reads from interleaved stereo float frames: the loudness a listener hears (ITU-R
/// BS.1770: K-weighted, gated, in LUFS), the true peak between the samples, the offset from zero
/// second by second, the sample-to-sample jumps that sound as clicks, and the level over time of each
/// side. The game's tests listen to a rendered race through it, and bench/SoundCheck reads a captured
/// file with it.
class MixMeter {
 public:
  /// The loudness of silence, and of anything quieter than the absolute gate.
  static constexpr double kSilence = -70.0;

  /// Integrated loudness in LUFS over the whole buffer: 400 ms blocks every 100 ms, K-weighted, the
  /// blocks below -70 LUFS and then those 10 LU under the rest left out. kSilence when every block is
  /// gated out (or the buffer is shorter than one block).
  static double IntegratedLoudness(const float* stereo, std::size_t frames, int sampleRate);
  /// The loudness of each 400 ms block, one every 100 ms (momentary loudness), in LUFS.
  static std::vector<double> MomentaryLoudness(const float* stereo, std::size_t frames, int sampleRate);
  /// The highest level between the samples as well as at them (four times oversampled), as a linear
  /// magnitude: a waveform can peak above its largest sample, and a converter plays what is between.
  static double TruePeak(const float* stereo, std::size_t frames);
  /// The largest sample magnitude.
  static double SamplePeak(const float* stereo, std::size_t frames);

  struct Offset {
    double left = 0.0;
    double right = 0.0;
  };
  /// The mean of each side over each whole second (a part second at the end counts as one when it is
  /// at least a tenth of a second).
  static std::vector<Offset> OffsetPerSecond(const float* stereo, std::size_t frames, int sampleRate);

  struct Jump {
    std::size_t frame = 0;  ///< the frame the jump lands on
    int side = 0;           ///< 0 left, 1 right
    float size = 0.0f;      ///< the change from the frame before
  };
  /// Every change from one frame to the next larger than `bound` in either side.
  static std::vector<Jump> Jumps(const float* stereo, std::size_t frames, float bound);

  struct Level {
    double left = 0.0;  ///< RMS of each side over the window
    double right = 0.0;
  };
  /// RMS of each side over consecutive windows of `windowFrames`.
  static std::vector<Level> Levels(const float* stereo, std::size_t frames, std::size_t windowFrames);

  /// 20 log10 of a linear level; kSilence and below for 0.
  static double Decibels(double linear);
};

}  // namespace rv
