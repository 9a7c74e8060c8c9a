#include "platform/audio/AudioOutput.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundPlacement.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace rv {
namespace {

// A change of distance faster than this in one frame is a jump (a car put back on the road, a cut to
// another camera), not a speed: it is left out of the Doppler shift.
constexpr float kMaxClosingSpeed = 120.0f;
// Seconds the closing speed takes to follow about two thirds of a change: the positions step with
// the physics, and the shift should glide, not flutter.
constexpr float kClosingResponse = 0.15f;
// A loop already sounding keeps its place in the budget until another is this much louder, so that
// two cars about as far off do not swap in and out every frame.
constexpr float kBudgetHysteresis = 1.5f;

// The listener that hears `source`: the current one, when it is in the source's world.
const AudioListener* ListenerFor(const AudioSource& source) {
  const AudioListener* listener = AudioListener::Current();
  if (listener == nullptr || &listener->world() != &source.world()) {
    return nullptr;
  }
  return listener;
}

}  // namespace

AudioOutput::AudioOutput(const Settings& settings) : settings_(settings), mixer_(settings.sampleRate) {
  settings_.sampleRate = mixer_.SampleRate();
}

AudioOutput::~AudioOutput() {
  Finish();
}

void AudioOutput::Start() {
  if (started_) {
    return;
  }
  previous_ = AudioSink::Install(this);
  started_ = true;
}

void AudioOutput::Finish() {
  if (started_) {
    // Only when nothing was installed over it since; that sink is then its owner's to take down.
    if (&AudioSink::Current() == this) {
      AudioSink::Install(previous_);
    }
    started_ = false;
    previous_ = nullptr;
  }
  tracked_.clear();
  // Nothing pulls frames any more, so this thread may end every voice and let go of every clip.
  mixer_.StopAll();
  mixer_.Release();
  mixer_.Voices();
}

void AudioOutput::StopVoices(Tracked& tracked) {
  if (tracked.clip != 0) {
    mixer_.Stop(tracked.clip);
    tracked.clip = 0;
  }
  for (const Shot& shot : tracked.shots) {
    mixer_.Stop(shot.voice);
  }
  tracked.shots.clear();
}

void AudioOutput::FollowDistance(const AudioSource& source, Tracked& tracked) {
  const AudioListener* listener = ListenerFor(source);
  if (listener == nullptr) {
    tracked.measured = false;
    return;
  }
  const TimeState& time = source.world().time();
  if (tracked.measured && tracked.frame == time.frameCount && tracked.listener == listener) {
    return;
  }
  const float distance = glm::distance(listener->transform().Position(), source.transform().Position());
  const float dt = time.unscaledDeltaTime;
  if (tracked.measured && tracked.listener == listener && dt > 0.0f) {
    const float speed = (tracked.distance - distance) / dt;
    if (std::abs(speed) < kMaxClosingSpeed) {
      tracked.closing += (speed - tracked.closing) * (1.0f - std::exp(-dt / kClosingResponse));
    }
  } else if (tracked.listener != listener) {
    tracked.closing = 0.0f;
  }
  tracked.listener = listener;
  tracked.distance = distance;
  tracked.frame = time.frameCount;
  tracked.measured = true;
}

AudioOutput::Heard AudioOutput::Place(const AudioSource& source, Tracked& tracked,
                                      const glm::vec3* at) const {
  Heard heard;
  if (!source.spatial && at == nullptr) {
    return heard;
  }
  const AudioListener* listener = ListenerFor(source);
  if (listener == nullptr) {
    return heard;
  }
  const glm::vec3 ears = listener->transform().Position();
  const glm::vec3 from = at != nullptr ? *at : source.transform().Position();
  heard.gain = SoundPlacement::Attenuation(glm::distance(ears, from), source.minDistance, source.maxDistance);
  heard.pan = SoundPlacement::Pan(ears, listener->transform().Right(), from);
  if (at == nullptr && tracked.measured) {
    heard.pitch = SoundPlacement::Doppler(tracked.closing, source.dopplerLevel);
  }
  return heard;
}

void AudioOutput::Played(const AudioSource& source, const AudioClip& clip, const AudioPlay& play) {
  if (!started_) {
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
  if (source.spatial) {
    FollowDistance(source, tracked);
  }
  const Heard heard = Place(source, tracked, play.placed ? &play.position : nullptr);
  VoiceSettings settings;
  settings.volume = play.audibleVolume * heard.gain;
  settings.pan = heard.pan;
  settings.pitch = play.pitch * heard.pitch;
  settings.paused = source.IsPaused() || AudioListener::Paused();
  if (play.oneShot) {
    const VoiceId voice = mixer_.Play(std::move(shared), false, settings, source.bus);
    if (voice != 0) {
      tracked.shots.push_back({voice, play.volume, play.placed, play.position});
    }
    return;
  }
  if (source.spatial && play.loop && settings_.placedLoopVoices > 0) {
    // A loop beyond the budget starts silent; the next Update ranks it with the others.
    const auto sounding = std::count_if(tracked_.begin(), tracked_.end(), [&](const auto& entry) {
      const Tracked& t = entry.second;
      return &t != &tracked && t.clip != 0 && t.inBudget && t.source && t.source->spatial && t.source->loop;
    });
    tracked.inBudget = static_cast<std::size_t>(sounding) < settings_.placedLoopVoices;
    if (!tracked.inBudget) {
      settings.volume = 0.0f;
    }
  }
  // A Play starts the source's clip again from the top, cutting off what it was playing of it.
  if (tracked.clip != 0) {
    mixer_.Stop(tracked.clip);
  }
  tracked.clip = mixer_.Play(std::move(shared), play.loop, settings, source.bus);
}

void AudioOutput::Stopped(const AudioSource& source) {
  const auto it = tracked_.find(source.InstanceId());
  if (it == tracked_.end()) {
    return;
  }
  StopVoices(it->second);
  tracked_.erase(it);
}

void AudioOutput::Paused(const AudioSource& source, bool paused) {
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

void AudioOutput::Update() {
  if (!started_) {
    return;
  }
  for (std::size_t b = 0; b < kAudioBusCount; ++b) {
    const auto bus = static_cast<AudioBus>(b);
    mixer_.SetBusVolume(bus, AudioListener::BusVolume(bus));
  }
  // A suspended app is silent and its sounds hold where they are, as on a phone under a full-screen ad.
  const Engine* engine = Engine::Current();
  const bool globalPause = AudioListener::Paused() || (engine != nullptr && engine->Suspended());
  const float globalVolume = AudioListener::Volume();
  struct Loop {
    Tracked* tracked;
    VoiceSettings settings;
  };
  std::vector<Loop> loops;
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
    if (source->spatial) {
      FollowDistance(*source, tracked);
    }
    VoiceSettings settings;
    settings.paused = source->IsPaused() || globalPause;
    if (tracked.clip != 0) {
      const Heard heard = Place(*source, tracked, nullptr);
      settings.volume = source->AudibleVolume() * heard.gain;
      settings.pan = heard.pan;
      settings.pitch = source->Pitch() * heard.pitch;
      if (source->spatial && source->loop && settings_.placedLoopVoices > 0) {
        loops.push_back({&tracked, settings});
      } else {
        mixer_.Set(tracked.clip, settings);
      }
    }
    // A one-shot keeps the level it was fired at; muting and the global volume still reach it.
    for (const Shot& shot : tracked.shots) {
      const Heard heard = Place(*source, tracked, shot.placed ? &shot.position : nullptr);
      settings.volume = (source->mute ? 0.0f : shot.volume * globalVolume) * heard.gain;
      settings.pan = heard.pan;
      settings.pitch = source->Pitch() * (shot.placed ? 1.0f : heard.pitch);
      mixer_.Set(shot.voice, settings);
    }
    ++it;
  }
  // The loudest loops sound; the rest are held silent, going on in their clips.
  auto rank = [](const Loop& l) {
    return l.settings.volume * (l.tracked->inBudget ? kBudgetHysteresis : 1.0f);
  };
  std::stable_sort(loops.begin(), loops.end(),
                   [&](const Loop& a, const Loop& b) { return rank(a) > rank(b); });
  for (std::size_t i = 0; i < loops.size(); ++i) {
    Loop& loop = loops[i];
    loop.tracked->inBudget = i < settings_.placedLoopVoices;
    if (!loop.tracked->inBudget) {
      loop.settings.volume = 0.0f;
    }
    mixer_.Set(loop.tracked->clip, loop.settings);
  }
}

}  // namespace rv
