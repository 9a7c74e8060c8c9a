/*
 * Keeps its own clock for what a source sounds, apart from the sink that makes it heard. Play and
 * Shoot set the playback state, log the play through Record and then report it to the current
 * AudioSink. Update moves the clip and the one-shots on by real time and drops those that have run
 * out, without telling the sink. Stop, Pause and UnPause change the state first and report second,
 * and only when something changed.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSink.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace rv {

// The settings are listed by hand, so a new one must be added here or copies fall back to its
// default. Playback state and history are left out on purpose.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      loop(other.loop),
      mute(other.mute),
      playOnAwake(other.playOnAwake),
      bus(other.bus),
      spatial(other.spatial),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance),
      dopplerLevel(other.dopplerLevel),
      volume_(other.volume_),
      pitch_(other.pitch_) {}

void AudioSource::DescribeOperations(Ops<AudioSource>& ops) {
  ops.Add("Play", &AudioSource::Play);
  ops.Add("Stop", &AudioSource::Stop);
  ops.Add("Pause", &AudioSource::Pause);
  ops.Add("UnPause", &AudioSource::UnPause);
}

void AudioSource::SetVolume(float volume) {
  // Infinities pass this test and clamp to 0 or 1, but NaN would come out of std::clamp unchanged.
  if (std::isnan(volume)) {
    Log::Error("AudioSource on '" + gameObject().Name() + "': the volume must be a number");
    return;
  }
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float pitch) {
  if (!std::isfinite(pitch)) {
    Log::Error("AudioSource on '" + gameObject().Name() + "': the pitch must be a finite number");
    return;
  }
  pitch_ = pitch;
}

float AudioSource::AudibleVolume() const {
  return mute ? 0.0f : volume_ * AudioListener::Volume();
}

bool AudioSource::ClipSounding() const {
  // `loop` is read live, so clearing it during a play lets the clip end at playingLength_.
  return clipPlaying_ && (loop || position_ < playingLength_);
}

bool AudioSource::IsPlaying() const {
  return !paused_ && (ClipSounding() || std::any_of(oneShots_.begin(), oneShots_.end(),
                                                    [](const Voice& v) { return v.position < v.length; }));
}

bool AudioSource::CanPlay(const char* what) const {
  if (IsActiveAndEnabled() && !Destroyed()) {
    return true;
  }
  // Nothing would move it on or stop it, so it would count as playing for ever.
  Log::Warning(std::string("AudioSource on '") + gameObject().Name() + "' cannot " + what +
               " while it or its object is switched off");
  return false;
}

AudioPlay AudioSource::Record(const AudioClip& played, bool oneShot, float volume) {
  const TimeState& t = world().time();
  AudioPlay play;
  play.clip = played.Name();
  play.oneShot = oneShot;
  play.loop = !oneShot && loop;
  play.volume = volume;
  play.audibleVolume = mute ? 0.0f : volume * AudioListener::Volume();
  play.pitch = pitch_;
  play.realTime = t.unscaledTime;
  play.gameTime = t.time;
  play.frame = t.frameCount;
  // The log keeps its own copy; changes made to the returned play do not reach it.
  history_.push_back(play);
  if (history_.size() > kHistoryLimit) {
    history_.pop_front();
  }
  ++playCount_;
  return play;
}

void AudioSource::Play() {
  if (clip == nullptr || !CanPlay("play")) {
    return;
  }
  // Playing ends a pause for the held one-shots too. The sink hears of it before Played.
  if (paused_) {
    paused_ = false;
    AudioSink::Current().Paused(*this, false);
  }
  clipPlaying_ = true;
  position_ = 0.0f;
  playingLength_ = clip->Length();
  // Update skips this frame, so the clip gains no time from before it started.
  clipStartFrame_ = world().time().frameCount;
  // Keep the clip alive through the sink call even if the sink swaps this source's clip.
  std::shared_ptr<const AudioClip> played = clip;
  AudioPlay play = Record(*played, false, volume_);
  AudioSink::Current().Played(*this, *played, play);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
  Shoot(oneShot, volumeScale, nullptr);
}

void AudioSource::PlayOneShotAt(const std::shared_ptr<const AudioClip>& oneShot, const glm::vec3& at,
                                float volumeScale) {
  Shoot(oneShot, volumeScale, &at);
}

void AudioSource::Shoot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale,
                        const glm::vec3* at) {
  if (oneShot == nullptr || !CanPlay("play a one-shot")) {
    return;
  }
  // std::max would let NaN through, so it counts as 0. The product is capped later: volume 0.5 at
  // scale 3 gives 1.5, played at 1.
  const float scale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
  // Unlike Play, this leaves paused_ alone: a one-shot fired on a paused source waits at 0 until
  // the pause ends.
  oneShots_.push_back({0.0f, oneShot->Length(), world().time().frameCount});
  AudioPlay play = Record(*oneShot, true, std::clamp(volume_ * scale, 0.0f, 1.0f));
  if (at != nullptr) {
    play.placed = true;
    play.position = *at;
    // Record has already logged the play without its place, so the newest entry is brought into
    // line with the copy the sink gets.
    history_.back().placed = true;
    history_.back().position = *at;
  }
  AudioSink::Current().Played(*this, *oneShot, play);
}

void AudioSource::Stop() {
  // Must be read before the state is cleared below. One-shots alone are enough to need a report.
  const bool wasSounding = clipPlaying_ || !oneShots_.empty();
  clipPlaying_ = false;
  position_ = 0.0f;
  oneShots_.clear();
  paused_ = false;
  if (wasSounding) {
    AudioSink::Current().Stopped(*this);
  }
}

void AudioSource::Pause() {
  // A source with nothing sounding cannot be paused, so a later UnPause does nothing either.
  if (paused_ || !IsPlaying()) {
    return;
  }
  paused_ = true;
  AudioSink::Current().Paused(*this, true);
}

void AudioSource::UnPause() {
  if (!paused_) {
    return;
  }
  paused_ = false;
  AudioSink::Current().Paused(*this, false);
}

void AudioSource::ClearHistory() {
  history_.clear();
  playCount_ = 0;
}

void AudioSource::OnEnable() {
  if (playOnAwake) {
    Play();
  }
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::Update() {
  if (paused_ || AudioListener::Paused()) {
    return;
  }
  const TimeState& t = world().time();
  // At pitch -1.5, a frame of 0.02 s moves playback on by 0.03 s.
  const float step = t.unscaledDeltaTime * std::abs(pitch_);
  if (clipPlaying_ && t.frameCount != clipStartFrame_) {
    position_ += step;
    if (position_ >= playingLength_) {
      if (!loop) {
        clipPlaying_ = false;
        position_ = 0.0f;
      } else {
        // The overshoot is carried into the next round: 2.03 s in a 2 s clip becomes 0.03 s. A
        // clip of no length restarts at 0, since fmod by zero gives NaN.
        position_ = playingLength_ > 0.0f ? std::fmod(position_, playingLength_) : 0.0f;
      }
    }
  }
  for (Voice& v : oneShots_) {
    if (t.frameCount != v.startFrame) {
      v.position += step;
    }
  }
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                 [](const Voice& v) { return v.position >= v.length; }),
                  oneShots_.end());
}

}  // namespace rv
