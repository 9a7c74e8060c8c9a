#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"

namespace rv {

enum class SynthSound { Engine, Chime, Click, Beep, Go, Music, Impact, Skid, FinalLap };

/// The game's own sounds, made from oscillators and noise rather than loaded from files. The same
/// sound comes out on every run (the noise is seeded). All are mono at kSampleRate, peaking below
/// full scale. The named accessors build their sound the first time it is asked for and share that
/// clip from then on; the music, the one that takes a while (20 ms or more), is only made when it first
/// plays (AudioClip::Deferred), so a run without a sound output never makes it.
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
  /// "impact": a thump with a crackle of sparks, 0.35 s (a car hitting a wall or another car).
  static std::shared_ptr<const AudioClip> Impact();
  /// "skid": tyres squealing, 0.5 s that loops without a seam.
  static std::shared_ptr<const AudioClip> Skid();
  /// "finallap": three rising notes (the last lap begins).
  static std::shared_ptr<const AudioClip> FinalLap();
};

}  // namespace rv
