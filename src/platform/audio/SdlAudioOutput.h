#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSink.h"
#include "platform/core/Ref.h"

namespace rv {

class AudioSource;

/// The sound output: plays what the sources report through an SDL audio device. The device's thread
/// pulls frames from an AudioMixer; everything else (the sink calls, Update) runs on the main thread,
/// and only the main thread ever looks at a source.
///
/// Use: Open() once at start-up (it installs the output as the AudioSink), Update() after every engine
/// frame, Close() (or the destructor) before the engine goes. Without a sound card it falls back to
/// SDL's "dummy" driver, which consumes sound at the device's pace and plays it nowhere; if even that
/// fails the game stays silent. It never stops the game.
class SdlAudioOutput final : public AudioSink {
 public:
  struct Settings {
    int sampleRate = 48000;
    /// Frames the device asks for at a time: about 21 ms at 48 kHz.
    int bufferFrames = 1024;
    /// The SDL driver tried when the system's own device cannot be opened; empty tries none.
    std::string fallbackDriver = "dummy";
  };

  SdlAudioOutput() : SdlAudioOutput(Settings{}) {}
  explicit SdlAudioOutput(const Settings& settings);
  ~SdlAudioOutput() override;

  /// Opens the device and installs this output as the AudioSink. True when sound goes out (through
  /// the system's device or the fallback driver, logged either way); false when the game stays
  /// silent: why is logged and kept in Failure(), and nothing is installed.
  bool Open();
  /// Stops every voice, closes the device and puts back the sink installed before Open.
  void Close();
  bool IsOpen() const { return device_ != 0; }
  /// The SDL audio driver sounding ("pulseaudio", "alsa", "dummy", ...); empty while closed.
  const std::string& Driver() const { return driver_; }
  /// Why the last Open found no output; empty when it found one.
  const std::string& Failure() const { return failure_; }

  /// Copies each sounding source's heard volume (its mute and the global volume included), pitch and
  /// pause into the mixer and lets go of voices that have ended or whose source is gone. Call it once
  /// after every engine frame.
  void Update();

  AudioMixer& Mixer() { return mixer_; }

  // AudioSink
  void Played(const AudioSource& source, const AudioClip& clip, const AudioPlay& play) override;
  void Stopped(const AudioSource& source) override;
  void Paused(const AudioSource& source, bool paused) override;

 private:
  struct Shot {
    VoiceId voice = 0;
    float volume = 1.0f;  // the source's volume times its scale, when it was fired
  };
  // What one source sounds. The Ref tests as gone once the source is destroyed, so a source that
  // went without a Stopped (its clip had run out by the engine's clock) is never touched again.
  struct Tracked {
    Ref<const AudioSource> source;
    VoiceId clip = 0;
    std::vector<Shot> shots;
  };

  bool TryOpen(const char* driver);
  void StopVoices(Tracked& tracked);

  Settings settings_;
  AudioMixer mixer_;
  std::uint32_t device_ = 0;
  bool subsystemStarted_ = false;
  std::string driver_;
  std::string failure_;
  AudioSink* previous_ = nullptr;
  bool installed_ = false;
  std::unordered_map<std::uint64_t, Tracked> tracked_;  // by the source's instance id
};

}  // namespace rv
