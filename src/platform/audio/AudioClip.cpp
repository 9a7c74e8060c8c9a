/*
 * Builds clips in three forms: a length only, checked samples, and samples made on demand. The
 * factories for sampled clips turn bad arguments away with a log and nullptr, so the private
 * constructor can divide by rate and channels unchecked. A deferred clip starts empty with its
 * length and maker set, and Prepare, which the sample accessors call first, fills it once.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>
#include <utility>

#include "platform/core/Log.h"

namespace rv {

// NaN needs its own test: it compares false with 0 and would slip past the negative check.
AudioClip::AudioClip(std::string name, float lengthSeconds)
    : name_(std::move(name)),
      length_(std::isnan(lengthSeconds) || lengthSeconds < 0.0f ? 0.0f : lengthSeconds) {}

// `length_` is initialised before `samples_`, in declaration order, so it reads the count before
// the move. 96000 samples in 2 channels at 48000 give 1 second.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)),
      length_(static_cast<float>(static_cast<double>(samples.size()) / channels / sampleRate)),
      sampleRate_(sampleRate),
      channels_(channels),
      samples_(std::move(samples)) {
  for (float& s : samples_) {
    if (!std::isfinite(s)) {
      s = 0.0f;
    }
  }
}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, float lengthSeconds) {
  return std::make_shared<const AudioClip>(std::move(name), lengthSeconds);
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                        std::vector<float> samples) {
  if (sampleRate <= 0) {
    Log::Error("Audio clip '" + name + "': the sample rate must be positive");
    return nullptr;
  }
  if (channels != 1 && channels != 2) {
    Log::Error("Audio clip '" + name + "': a clip has 1 or 2 channels, not " + std::to_string(channels));
    return nullptr;
  }
  if (samples.size() % static_cast<std::size_t>(channels) != 0) {
    Log::Error("Audio clip '" + name + "': the stereo samples do not make whole frames");
    return nullptr;
  }
  // The constructor is private (a clip with samples is only made here, checked), so no make_shared.
  return std::shared_ptr<const AudioClip>(
      new AudioClip(std::move(name), sampleRate, channels, std::move(samples)));
}

std::shared_ptr<const AudioClip> AudioClip::Deferred(std::string name, int sampleRate, std::size_t frames,
                                                     std::function<std::vector<float>()> make) {
  if (sampleRate <= 0 || !make) {
    Log::Error("Audio clip '" + name + "': a deferred clip needs a positive sample rate and a maker");
    return nullptr;
  }
  auto clip = std::shared_ptr<AudioClip>(new AudioClip(std::move(name), sampleRate, 1, {}));
  // Replaces the 0 that the empty sample list gave.
  clip->length_ = static_cast<float>(static_cast<double>(frames) / sampleRate);
  clip->make_ = std::move(make);
  clip->deferredFrames_ = frames;
  return clip;
}

void AudioClip::Prepare() const {
  if (!make_) {
    return;
  }
  // Concurrent first callers wait here until one has finished. If the maker throws, the flag stays
  // unset and a later call tries again.
  std::call_once(made_, [this] {
    std::vector<float> samples = make_();
    samples.resize(deferredFrames_, 0.0f);
    for (float& s : samples) {
      if (!std::isfinite(s)) {
        s = 0.0f;
      }
    }
    samples_ = std::move(samples);
  });
}

}  // namespace rv
