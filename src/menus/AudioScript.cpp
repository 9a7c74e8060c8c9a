/*
 * Gives its object two audio sources, looping music and a one-shot click, and plays or stops them
 * through named operations. Awake builds both sources so that Start finds them; Start then
 * publishes the instance, sets the global volume from the saved mute switch and starts the music.
 */
#include "menus/AudioScript.h"

#include <utility>

#include "platform/audio/AudioListener.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/GameObject.h"
#include "progress/ProgressKeys.h"

namespace rv::menus {

void AudioScript::DescribeOperations(Ops<AudioScript>& ops) {
  ops.Add("playMusic_button", &AudioScript::playMusic_button);
  ops.Add("playMusic_background", &AudioScript::playMusic_background);
  ops.Add("StopMusic_background", &AudioScript::StopMusic_background);
}

AudioScript::AudioScript() : bgMusic(SoundSynth::Music()), buttonClick(SoundSynth::Click()) {}

void AudioScript::Awake() {
  bgMusicAudioSource = getAudioSource(bgMusic, true, true, volume);
  buttonClickSource = getAudioSource(buttonClick, false, false, 1.0f);
}

void AudioScript::Start() {
  instanceOfAudioScript = this;
  // The mute switch acts on the global volume, so it silences the cars and every other sound too,
  // and it stays as set when the next scene loads. Values other than 0 and 1 leave it alone.
  const int sounds = progress::kSoundOff.Get();
  if (sounds == 1) {
    AudioListener::SetVolume(0.0f);
  } else if (sounds == 0) {
    AudioListener::SetVolume(1.0f);
  }
  // Muting only zeroes the global volume, so the music starts even with sound off and runs on
  // silently.
  if (AudioSource* source = bgMusicAudioSource.Get()) {
    source->Play();
  }
}

void AudioScript::OnDestroy() {
  // Another instance may have taken the pointer in its own Start; clearing it unconditionally
  // would drop that one.
  if (instanceOfAudioScript == this) {
    instanceOfAudioScript = nullptr;
  }
}

void AudioScript::playMusic_button() {
  if (AudioSource* source = buttonClickSource.Get()) {
    source->Play();
  }
}

void AudioScript::playMusic_background() {
  if (AudioSource* source = bgMusicAudioSource.Get()) {
    source->Play();
  }
}

void AudioScript::StopMusic_background() {
  if (AudioSource* source = bgMusicAudioSource.Get()) {
    source->Stop();
  }
}

// Adds a new source on every call and never reuses one, so it belongs in one-time setup.
AudioSource* AudioScript::getAudioSource(std::shared_ptr<const AudioClip> clip, bool loop, bool playOnStart,
                                         float sourceVolume) {
  auto* source = gameObject().AddComponent<AudioSource>();
  source->clip = std::move(clip);
  source->loop = loop;
  source->playOnAwake = playOnStart;
  source->SetVolume(sourceVolume);
  return source;
}

}  // namespace rv::menus
