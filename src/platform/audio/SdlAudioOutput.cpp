#include "platform/audio/SdlAudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace rv {
namespace {

void FillBuffer(void* userdata, Uint8* stream, int length) {
  auto* mixer = static_cast<AudioMixer*>(userdata);
  const auto frames = static_cast<std::size_t>(length) / (2 * sizeof(float));
  mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(const Settings& settings) : settings_(settings), mixer_(settings.sampleRate) {
  settings_.sampleRate = mixer_.SampleRate();
  settings_.bufferFrames = std::clamp(settings_.bufferFrames, 64, 8192);
}

SdlAudioOutput::~SdlAudioOutput() {
  Close();
}

bool SdlAudioOutput::TryOpen(const char* driver) {
  if (driver != nullptr) {
    // Above the SDL_AUDIODRIVER variable too: that is what named the driver that just failed.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  }
  const int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (driver != nullptr) {
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  if (started != 0) {
    failure_ = std::string("cannot start audio: ") + SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = settings_.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(settings_.bufferFrames);
  want.callback = &FillBuffer;
  want.userdata = &mixer_;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device really takes, so the mixer's format holds.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    failure_ = std::string("cannot open a sound device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  device_ = device;
  subsystemStarted_ = true;
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name != nullptr ? name : "";
  failure_.clear();
  return true;
}

bool SdlAudioOutput::Open() {
  if (IsOpen()) {
    return true;
  }
  if (!TryOpen(nullptr)) {
    const std::string first = failure_;
    if (settings_.fallbackDriver.empty() || !TryOpen(settings_.fallbackDriver.c_str())) {
      failure_ = first + (settings_.fallbackDriver.empty()
                              ? std::string()
                              : "; with the '" + settings_.fallbackDriver + "' driver: " + failure_);
      Log::Warning("Sound: no output, the game runs silent (" + failure_ + ")");
      return false;
    }
    Log::Warning("Sound: " + first + "; playing through the '" + driver_ + "' driver instead");
  }
  Log::Info("Sound: audio driver '" + driver_ + "', " + std::to_string(settings_.sampleRate) +
            " Hz stereo, " + std::to_string(settings_.bufferFrames) + " frames a buffer");
  previous_ = AudioSink::Install(this);
  installed_ = true;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioOutput::Close() {
  if (installed_) {
    // Only when nothing was installed over it since; that sink is then its owner's to take down.
    if (&AudioSink::Current() == this) {
      AudioSink::Install(previous_);
    }
    installed_ = false;
    previous_ = nullptr;
  }
  if (device_ != 0) {
    // Returns once the device's thread has finished its last buffer.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (subsystemStarted_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted_ = false;
  }
  driver_.clear();
  tracked_.clear();
  // No device thread is left, so this thread may run the mixer to let go of every voice and clip.
  mixer_.StopAll();
  mixer_.Mix(nullptr, 0);
  mixer_.Voices();
}

void SdlAudioOutput::StopVoices(Tracked& tracked) {
  if (tracked.clip != 0) {
    mixer_.Stop(tracked.clip);
    tracked.clip = 0;
  }
  for (const Shot& shot : tracked.shots) {
    mixer_.Stop(shot.voice);
  }
  tracked.shots.clear();
}

void SdlAudioOutput::Played(const AudioSource& source, const AudioClip& clip, const AudioPlay& play) {
  if (!IsOpen()) {
    return;
  }
  // The voice keeps its own share of the clip: the source may drop or swap its clip while it sounds.
  std::shared_ptr<const AudioClip> shared = clip.weak_from_this().lock();
  if (shared == nullptr) {
    Log::Warning("Sound: clip '" + clip.Name() + "' is not shared, so it cannot be played");
    return;
  }
  Tracked& tracked = tracked_[source.InstanceId()];
  tracked.source.Reset(&source);
  VoiceSettings settings;
  settings.volume = play.audibleVolume;
  settings.pitch = play.pitch;
  settings.paused = source.IsPaused() || AudioListener::Paused();
  if (play.oneShot) {
    const VoiceId voice = mixer_.Play(std::move(shared), false, settings);
    if (voice != 0) {
      tracked.shots.push_back({voice, play.volume});
    }
    return;
  }
  // A Play starts the source's clip again from the top, cutting off what it was playing of it.
  if (tracked.clip != 0) {
    mixer_.Stop(tracked.clip);
  }
  tracked.clip = mixer_.Play(std::move(shared), play.loop, settings);
}

void SdlAudioOutput::Stopped(const AudioSource& source) {
  const auto it = tracked_.find(source.InstanceId());
  if (it == tracked_.end()) {
    return;
  }
  StopVoices(it->second);
  tracked_.erase(it);
}

void SdlAudioOutput::Paused(const AudioSource& source, bool paused) {
  const auto it = tracked_.find(source.InstanceId());
  if (it == tracked_.end()) {
    return;
  }
  // At once rather than at the next Update, so a pause lands on the frame it was asked in.
  const bool held = paused || AudioListener::Paused();
  Tracked& tracked = it->second;
  for (AudioMixer::VoiceInfo& info : mixer_.Voices()) {
    const bool mine =
        info.id == tracked.clip || std::any_of(tracked.shots.begin(), tracked.shots.end(),
                                               [&](const Shot& s) { return s.voice == info.id; });
    if (mine) {
      info.settings.paused = held;
      mixer_.Set(info.id, info.settings);
    }
  }
}

void SdlAudioOutput::Update() {
  if (!IsOpen()) {
    return;
  }
  // A suspended app is silent and its sounds hold where they are, as on a phone under a full-screen ad.
  const Engine* engine = Engine::Current();
  const bool globalPause = AudioListener::Paused() || (engine != nullptr && engine->Suspended());
  const float globalVolume = AudioListener::Volume();
  for (auto it = tracked_.begin(); it != tracked_.end();) {
    Tracked& tracked = it->second;
    const AudioSource* source = tracked.source.Get();
    if (source == nullptr) {
      StopVoices(tracked);
      it = tracked_.erase(it);
      continue;
    }
    if (tracked.clip != 0 && !mixer_.Sounding(tracked.clip)) {
      tracked.clip = 0;
    }
    tracked.shots.erase(std::remove_if(tracked.shots.begin(), tracked.shots.end(),
                                       [this](const Shot& s) { return !mixer_.Sounding(s.voice); }),
                        tracked.shots.end());
    if (tracked.clip == 0 && tracked.shots.empty()) {
      it = tracked_.erase(it);
      continue;
    }
    VoiceSettings settings;
    settings.pitch = source->Pitch();
    settings.paused = source->IsPaused() || globalPause;
    if (tracked.clip != 0) {
      settings.volume = source->AudibleVolume();
      mixer_.Set(tracked.clip, settings);
    }
    // A one-shot keeps the level it was fired at; muting and the global volume still reach it.
    for (const Shot& shot : tracked.shots) {
      settings.volume = source->mute ? 0.0f : shot.volume * globalVolume;
      mixer_.Set(shot.voice, settings);
    }
    ++it;
  }
}

}  // namespace rv
