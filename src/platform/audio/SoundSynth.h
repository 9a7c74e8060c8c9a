#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"

namespace rv {

enum class SynthSound { Engine, Chime, Click, Beep, Go, Music };

/// The game's own sounds, made from oscillators and noise rather than loaded from files. The same
/// sound comes out on every run (the noise is seeded). All are mono at kSampleRate, peaking below
/// full scale. The named accessors build their sound the first time it is asked for and share that
/// clip from then on (building the music takes a few milliseconds: ask for it at start-up).
class SoundSynth {
 public:
  static constexpr int kSampleRate = 48000;

  /// Builds a new clip of the sound, every call.
  static std::shared_ptr<const AudioClip> Build(SynthSound sound);

  /// "engine": a motor's drone of 0.4 s that loops without a seam, made to be pitched from about 0.6
  /// (idle) to 2.2 (flat out).
  static std::shared_ptr<const AudioClip> Engine();
  /// "chime": two bright bell notes, rising (a checkpoint passed).
  static std::shared_ptr<const AudioClip> Chime();
  /// "click": a short tick for buttons.
  static std::shared_ptr<const AudioClip> Click();
  /// "beep": one count of the start countdown.
  static std::shared_ptr<const AudioClip> Beep();
  /// "go": the higher, longer beep that starts the race.
  static std::shared_ptr<const AudioClip> Go();
  /// "music": a 30 s arcade tune (bass, chords, lead and drums) that loops without a seam.
  static std::shared_ptr<const AudioClip> Music();
};

}  // namespace rv
