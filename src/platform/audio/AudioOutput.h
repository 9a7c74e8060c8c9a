#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSink.h"
#include "platform/core/Ref.h"

namespace rv {

class AudioListener;
class AudioSource;

/// Plays what the sources report into an AudioMixer: each play becomes a voice on the source's bus,
/// and every frame the voices follow their sources' heard volume (mute and the global volume
/// included), pitch and pause, and the buses the AudioListener's bus volumes. A spatial source is
/// heard from where it stands relative to the current AudioListener: quieter with the distance,
/// panned to its side, pitched by its Doppler shift. Of the spatial loops (the cars' engines) only
/// the placedLoopVoices heard loudest sound at a time; the others go on silently where they are in
/// their clips, and come back in, faded, when they are near enough again.
///
/// Who pulls the frames out of the mixer is not its business: SdlAudioOutput gives it a sound
/// device's thread, AudioCapture renders it frame by frame with no device at all. Everything here runs
/// on the main thread, which alone looks at a source.
class AudioOutput : public AudioSink {
 public:
  struct Settings {
    int sampleRate = 48000;
    /// How many spatial loops sound at once.
    std::size_t placedLoopVoices = 4;
  };

  AudioOutput() : AudioOutput(Settings{}) {}
  explicit AudioOutput(const Settings& settings);
  ~AudioOutput() override;

  /// Installs the output as the AudioSink: from now on what the sources play is heard.
  void Start();
  /// Stops every voice, lets every clip go and puts back the sink installed before Start. Whoever
  /// pulls frames must have stopped pulling.
  void Finish();
  bool Started() const { return started_; }

  /// Copies each sounding source's heard volume, pitch, pause and place into the mixer, the bus
  /// volumes too, and lets go of voices that have ended or whose source is gone. Call it once after
  /// every engine frame.
  void Update();

  AudioMixer& Mixer() { return mixer_; }
  const Settings& OutputSettings() const { return settings_; }

  // AudioSink
  void Played(const AudioSource& source, const AudioClip& clip, const AudioPlay& play) override;
  void Stopped(const AudioSource& source) override;
  void Paused(const AudioSource& source, bool paused) override;

 private:
  struct Shot {
    VoiceId voice = 0;
    float volume = 1.0f;  // the source's volume times its scale, when it was fired
    bool placed = false;  // heard from `position` rather than from the source
    glm::vec3 position{0.0f};
  };
  // What one source sounds. The Ref tests as gone once the source is destroyed, so a source that
  // went without a Stopped (its clip had run out by the engine's clock) is never touched again.
  struct Tracked {
    Ref<const AudioSource> source;
    VoiceId clip = 0;
    std::vector<Shot> shots;
    // The distance to the listener last frame and how fast it closes, smoothed, for the Doppler shift.
    const AudioListener* listener = nullptr;
    float distance = 0.0f;
    float closing = 0.0f;
    std::uint64_t frame = 0;
    bool measured = false;
    bool inBudget = true;
  };
  // How a voice of a source is heard now.
  struct Heard {
    float gain = 1.0f;
    float pan = 0.0f;
    float pitch = 1.0f;
  };

  Heard Place(const AudioSource& source, Tracked& tracked, const glm::vec3* at) const;
  void FollowDistance(const AudioSource& source, Tracked& tracked);
  void StopVoices(Tracked& tracked);

  Settings settings_;
  AudioMixer mixer_;
  AudioSink* previous_ = nullptr;
  bool started_ = false;
  std::unordered_map<std::uint64_t, Tracked> tracked_;  // by the source's instance id
};

}  // namespace rv
