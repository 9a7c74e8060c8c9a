#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace rv {

/// The sound output with no device: after every engine frame it renders that frame's length of the
/// mix, so a run on a simulated clock is heard exactly as it would have sounded in real time, and the
/// same run gives the same samples on every machine. A headless run writes it to a WAVE file
/// (`--sound-file`); the tests listen to it.
class AudioCapture {
 public:
  AudioCapture() : AudioCapture(AudioOutput::Settings{}) {}
  explicit AudioCapture(const AudioOutput::Settings& settings);

  /// Installs the output as the AudioSink (from now on what plays is captured); Finish puts the sink
  /// before it back. The destructor finishes too.
  void Start() { output_.Start(); }
  void Finish() { output_.Finish(); }

  /// Hands the output the frame's changes (AudioOutput::Update) and renders `realSeconds` of sound.
  /// Fractions of a sample frame are carried to the next call, so no time is lost or gained.
  void Frame(double realSeconds);

  /// Everything rendered so far: interleaved stereo, at SampleRate().
  const std::vector<float>& Samples() const { return samples_; }
  std::size_t FrameCount() const { return samples_.size() / 2; }
  int SampleRate() const { return output_.OutputSettings().sampleRate; }
  AudioOutput& Output() { return output_; }
  const AudioOutput& Output() const { return output_; }

  /// Writes what was rendered as a 32-bit float stereo WAVE file; empty when it was written, else
  /// what went wrong.
  std::string WriteWav(const std::string& path) const;

 private:
  AudioOutput output_;
  std::vector<float> samples_;
  double owed_ = 0.0;
};

}  // namespace rv
