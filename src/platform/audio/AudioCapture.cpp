/*
 * Pulls sound out of the output without a device, appending each engine frame's share of the mix
 * to one growing buffer.
 */
#include "platform/audio/AudioCapture.h"

#include <cmath>

#include "platform/audio/WavFile.h"

namespace rv {

AudioCapture::AudioCapture(const AudioOutput::Settings& settings) : output_(settings) {}

void AudioCapture::Frame(double realSeconds) {
  output_.Update();
  if (!(realSeconds > 0.0) || !std::isfinite(realSeconds)) {
    return;
  }
  // At 44100 Hz, 1/120 s is 367.5 frames: 367 are rendered now and the half kept makes the next
  // call render 368.
  owed_ += realSeconds * output_.Mixer().SampleRate();
  const double whole = std::floor(owed_);
  owed_ -= whole;
  const auto frames = static_cast<std::size_t>(whole);
  const std::size_t at = samples_.size();
  samples_.resize(at + 2 * frames);
  output_.Mixer().Mix(samples_.data() + at, frames);
}

std::string AudioCapture::WriteWav(const std::string& path) const {
  WavFile file;
  file.sampleRate = SampleRate();
  file.channels = 2;
  file.samples = samples_;
  return file.Write(path);
}

}  // namespace rv
