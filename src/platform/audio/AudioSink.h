#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioPlay.h"

namespace rv {

class AudioSource;

/// Where sources report what they sound: the sound output implements it, and headless runs keep the
/// silent one that is installed by default. A sink reads volumes and the global volume from the
/// source and AudioListener while a play lasts; it is told only of the changes it cannot see.
class AudioSink {
 public:
  AudioSink() = default;
  AudioSink(const AudioSink&) = delete;
  AudioSink& operator=(const AudioSink&) = delete;
  virtual ~AudioSink() = default;

  /// `clip` began to sound on `source` (from its beginning; a Play cuts off the source's own clip).
  virtual void Played(const AudioSource& source, const AudioClip& clip, const AudioPlay& play) = 0;
  /// Everything `source` was sounding stopped (Stop, or the source switched off or destroyed).
  virtual void Stopped(const AudioSource& source) = 0;
  /// `source` was paused (true) or went on (false).
  virtual void Paused(const AudioSource& source, bool paused) = 0;

  /// The installed sink, or the silent one.
  static AudioSink& Current();
  /// Installs `sink` (nullptr puts the silent one back) and returns the one installed before. The
  /// sink must stay alive until it is uninstalled: sources still report while the engine winds down.
  static AudioSink* Install(AudioSink* sink);
};

}  // namespace rv
