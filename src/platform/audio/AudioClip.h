#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rv {

/// A sound asset: its name, how long it lasts and, when it has any, its samples (mono or stereo
/// float PCM, interleaved, -1 to 1). Clips are shared by the sources that play them
/// (`std::shared_ptr<const AudioClip>`), so a clip outlives every source still sounding it; the sound
/// output keeps its own share while a voice plays it, which is why a clip knows its owner.
class AudioClip : public std::enable_shared_from_this<AudioClip> {
 public:
  /// A clip without samples: it sounds silent but lasts `lengthSeconds` at pitch 1; a negative or
  /// non-number length counts as 0.
  AudioClip(std::string name, float lengthSeconds);

  static std::shared_ptr<const AudioClip> Create(std::string name, float lengthSeconds);
  /// A clip of `samples` (interleaved when `channels` is 2) recorded at `sampleRate` frames a second;
  /// its length follows from the frame count. A sample that is not finite becomes 0, so one bad value
  /// cannot poison the whole mix. Returns nullptr (and logs why) for a rate that is not positive,
  /// a channel count other than 1 or 2, or a sample count that is not whole frames.
  static std::shared_ptr<const AudioClip> FromSamples(std::string name, int sampleRate, int channels,
                                                      std::vector<float> samples);
  /// A mono clip of `frames` frames whose samples `make` builds the first time anything asks for them
  /// (or Prepare is called), so that a sound never played is never made. Its length holds at once.
  /// `make` must return `frames` samples; more are cut, fewer are made up with silence.
  static std::shared_ptr<const AudioClip> Deferred(std::string name, int sampleRate, std::size_t frames,
                                                   std::function<std::vector<float>()> make);
  /// Makes a deferred clip's samples now (the sound output does so before a voice plays it, so they
  /// are never made on the mixing thread); nothing for any other clip.
  void Prepare() const;

  const std::string& Name() const { return name_; }
  /// Seconds the clip lasts at pitch 1.
  float Length() const { return length_; }

  /// Whether the clip carries samples (a clip made from a length only does not).
  bool HasSamples() const {
    Prepare();
    return !samples_.empty();
  }
  /// Frames a second; 0 for a clip without samples.
  int SampleRate() const { return sampleRate_; }
  /// 1 (mono) or 2 (stereo, interleaved left, right); 0 for a clip without samples.
  int Channels() const { return channels_; }
  std::size_t FrameCount() const {
    Prepare();
    return channels_ > 0 ? samples_.size() / channels_ : 0;
  }
  const std::vector<float>& Samples() const {
    Prepare();
    return samples_;
  }

 private:
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

  std::string name_;
  float length_;
  int sampleRate_ = 0;
  int channels_ = 0;
  // Filled once, under `made_`, for a deferred clip.
  mutable std::vector<float> samples_;
  std::function<std::vector<float>()> make_;
  std::size_t deferredFrames_ = 0;
  mutable std::once_flag made_;
};

}  // namespace rv
