#include "menus/MusicPlayer.h"

#include <utility>

#include "platform/audio/AudioListener.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/GameObject.h"
#include "progress/ProgressKeys.h"

namespace rv::menus {

void MusicPlayer::DescribeOperations(Ops<MusicPlayer>& ops) {
  ops.Add("playMusic_button", &MusicPlayer::playMusic_button);
  ops.Add("playMusic_background", &MusicPlayer::playMusic_background);
  ops.Add("StopMusic_background", &MusicPlayer::StopMusic_background);
}

MusicPlayer::MusicPlayer() : bgMusic(SoundSynth::Music()), buttonClick(SoundSynth::Click()) {}

void MusicPlayer::Awake() {
  bgMusicAudioSource = getAudioSource(bgMusic, true, true, volume);
  // The music's own bus, so that a volume for the music alone turns it and nothing else.
  bgMusicAudioSource->bus = AudioBus::Music;
  buttonClickSource = getAudioSource(buttonClick, false, false, 1.0f);
}

void MusicPlayer::Start() {
  instanceOfAudioScript = this;
  // The mute switch acts on the global volume, so it silences the cars and every other sound too,
  // and it stays as set when the next scene loads. Values other than 0 and 1 leave it alone.
  const int sounds = progress::kSoundOff.Get();
  if (sounds == 1) {
    AudioListener::SetVolume(0.0f);
  } else if (sounds == 0) {
    AudioListener::SetVolume(1.0f);
  }
  // The music is started even when muted: it runs at a global volume of 0, so raising that volume
  // later is enough to hear it.
  if (AudioSource* source = bgMusicAudioSource.Get()) {
    source->Play();
  }
}

void MusicPlayer::OnDestroy() {
  // Another player may have put itself here since, in its own Start; clearing the pointer without
  // this check would lose that one.
  if (instanceOfAudioScript == this) {
    instanceOfAudioScript = nullptr;
  }
}

void MusicPlayer::playMusic_button() {
  if (AudioSource* source = buttonClickSource.Get()) {
    source->Play();
  }
}

void MusicPlayer::playMusic_background() {
  if (AudioSource* source = bgMusicAudioSource.Get()) {
    source->Play();
  }
}

void MusicPlayer::StopMusic_background() {
  if (AudioSource* source = bgMusicAudioSource.Get()) {
    source->Stop();
  }
}

AudioSource* MusicPlayer::getAudioSource(std::shared_ptr<const AudioClip> clip, bool loop, bool playOnStart,
                                         float sourceVolume) {
  auto* source = gameObject().AddComponent<AudioSource>();
  source->clip = std::move(clip);
  source->loop = loop;
  source->playOnAwake = playOnStart;
  source->SetVolume(sourceVolume);
  return source;
}

}  // namespace rv::menus
