#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/audio/AudioBus.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioPlay.h"
#include "platform/core/Component.h"

namespace rv {

/// Plays clips on its object. It keeps the playback state (what sounds, how far into the clip) and a
/// history of every play; the sound output, when there is one, is told through the AudioSink.
///
/// Playback moves on in real time, so a sound runs its length while game time stands still (the
/// pause menu, the completion screen), at the speed of the pitch, and not at all while the
/// AudioListener is paused. It moves on with each frame after the one it was started in: a clip of
/// length L started in frame N ends in the first frame whose real time reaches L after frame N.
/// Switching the source or its object off stops it.
class AudioSource : public Component {
  RV_COMPONENT(AudioSource)

 public:
  /// The history keeps this many plays; PlayCount() counts them all.
  static constexpr std::size_t kHistoryLimit = 256;

  AudioSource() = default;
  /// A copy (an instantiated template) takes the settings, not what the original is sounding.
  AudioSource(const AudioSource& other);

  static void DescribeOperations(Ops<AudioSource>& ops);

  /// The source's own clip, for Play; none plays nothing and reports nothing.
  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  /// A muted source plays on, silently: unmuting makes it heard where it has got to.
  bool mute = false;
  /// Play the clip whenever the source becomes enabled (its scene starts, its object is switched on).
  bool playOnAwake = true;
  /// The bus of the mix it sounds through: the music, or the effects (everything else).
  AudioBus bus = AudioBus::Effects;

  /// Heard from where its object stands: panned to the side it is on and quieter with the distance
  /// from the AudioListener, and (with dopplerLevel) higher coming closer and lower going away. A
  /// source that is not spatial sounds the same wherever it is, on both sides.
  bool spatial = false;
  /// Metres within which a spatial source sounds at its full volume; beyond, its level falls with
  /// the distance (half at twice this distance).
  float minDistance = 5.0f;
  /// Metres beyond which it is not heard at all (it fades out over the last fifth).
  float maxDistance = 300.0f;
  /// 0 for no Doppler shift, 1 for what the speed of sound gives; in between, a share of it.
  float dopplerLevel = 0.0f;

  float Volume() const { return volume_; }
  /// Clamped to 0..1; a value that is not a number is refused (logged).
  void SetVolume(float volume);
  /// Playback speed, 1 as recorded; the sign is ignored and 0 holds the sound where it is.
  float Pitch() const { return pitch_; }
  /// A value that is not finite is refused (logged).
  void SetPitch(float pitch);

  /// Plays `clip` from its beginning, cutting off what it was playing of it (one-shots go on).
  void Play();
  /// Stops the clip and every one-shot.
  void Stop();
  /// Holds everything it sounds where it is; UnPause goes on from there.
  void Pause();
  void UnPause();
  /// Sounds `oneShot` once over whatever plays, at the source's volume times `volumeScale` (at
  /// least 0); the source's own clip is left as it is.
  void PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1.0f);
  /// The same, heard from `at` in the world (with the source's distances) rather than from the source:
  /// a knock where two cars touched. It stays there while it sounds.
  void PlayOneShotAt(const std::shared_ptr<const AudioClip>& oneShot, const glm::vec3& at,
                     float volumeScale = 1.0f);

  /// Whether anything sounds now (muted counts; paused does not).
  bool IsPlaying() const;
  bool IsPaused() const { return paused_; }
  /// Seconds into the source's own clip.
  float PlaybackTime() const { return clipPlaying_ ? position_ : 0.0f; }
  /// The volume heard now: 0 when muted, else the volume times the global volume.
  float AudibleVolume() const;

  /// The latest plays, oldest first (at most kHistoryLimit).
  const std::deque<AudioPlay>& History() const { return history_; }
  /// Every play since the source was made (or the history was cleared).
  std::size_t PlayCount() const { return playCount_; }
  void ClearHistory();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Voice {
    float position = 0.0f;
    float length = 0.0f;
    std::uint64_t startFrame = 0;
  };

  bool CanPlay(const char* what) const;
  AudioPlay Record(const AudioClip& played, bool oneShot, float volume);
  void Shoot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale, const glm::vec3* at);
  bool ClipSounding() const;

  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  // The source's own clip. Its length is taken when it starts, so swapping `clip` while it plays
  // does not change when it ends.
  bool clipPlaying_ = false;
  float position_ = 0.0f;
  float playingLength_ = 0.0f;
  std::uint64_t clipStartFrame_ = 0;
  std::vector<Voice> oneShots_;
  bool paused_ = false;
  std::deque<AudioPlay> history_;
  std::size_t playCount_ = 0;
};

}  // namespace rv
