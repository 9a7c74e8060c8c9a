/*
 * Plays voices through two parallel lists, `entries_` on the main thread and `live_` on the audio
 * thread, joined by queues. Play, Set and Stop update an entry and queue a command; Mix applies
 * the queue in order, adds up the live voices, bends the sum with SoftClip and reports the ids
 * that ended. Collect, run first in the main-thread calls, erases the reported entries. Commands
 * and live voices carry raw clip pointers, which stay valid because an entry keeps its share until
 * that report arrives.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Log.h"

namespace rv {
namespace {

// Brings settings into the range the mixing loop relies on: pitch -2 becomes 2 and 20 becomes 8. A
// pitch that is not finite becomes 0, which holds the voice still.
VoiceSettings Checked(const VoiceSettings& in) {
  VoiceSettings out = in;
  out.volume = std::isnan(in.volume) ? 0.0f : std::clamp(in.volume, 0.0f, 1.0f);
  out.pitch = std::isfinite(in.pitch) ? std::min(std::abs(in.pitch), AudioMixer::kMaxPitch) : 0.0f;
  out.pan = std::isnan(in.pan) ? 0.0f : std::clamp(in.pan, -1.0f, 1.0f);
  return out;
}

}  // namespace

// The rate is a divisor in Apply, so one that is not positive falls back to 48000.
AudioMixer::AudioMixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) {
  // Room enough that the audio thread seldom has to grow a list while it holds the lock.
  pending_.reserve(kMaxVoices * 4);
  inbox_.reserve(kMaxVoices * 4);
  released_.reserve(kMaxVoices * 2);
  ended_.reserve(kMaxVoices * 2);
  live_.reserve(kMaxVoices);
}

float AudioMixer::SoftClip(float x) {
  const float a = std::abs(x);
  if (a <= kSoftClipKnee) {
    return x;
  }
  // tanh keeps the slope at the knee at 1 (no kink) and approaches full scale without reaching it.
  const float headroom = 1.0f - kSoftClipKnee;
  // An input of 1.0 is 0.25 over the knee, so it gives 0.75 + 0.25 * tanh(1), about 0.94.
  const float bent = kSoftClipKnee + headroom * std::tanh((a - kSoftClipKnee) / headroom);
  return std::copysign(std::min(bent, 1.0f), x);
}

void AudioMixer::Send(const Command& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.push_back(command);
}

void AudioMixer::Collect() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // `collected_` is empty here, so the swap leaves `released_` empty with spare capacity, and
    // the lock covers no clip destruction.
    collected_.swap(released_);
  }
  if (collected_.empty()) {
    return;
  }
  // The audio thread has let go of these voices: the clips may go now, on this thread.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [this](const Entry& e) {
                                  return std::find(collected_.begin(), collected_.end(), e.id) !=
                                         collected_.end();
                                }),
                 entries_.end());
  collected_.clear();
}

// Entries being stopped are passed over, so a Set or second Stop after Stop does nothing.
AudioMixer::Entry* AudioMixer::Find(VoiceId id) {
  for (Entry& e : entries_) {
    if (e.id == id && !e.stopping) {
      return &e;
    }
  }
  return nullptr;
}

VoiceId AudioMixer::Play(std::shared_ptr<const AudioClip> clip, bool loop, const VoiceSettings& settings) {
  Collect();
  if (clip == nullptr) {
    return 0;
  }
  // Stopping voices don't count: their Stop is queued ahead of the new Play, so the live list
  // stays within the limit too.
  const auto sounding =
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopping; });
  if (static_cast<std::size_t>(sounding) >= kMaxVoices) {
    Log::Warning("Audio mixer: no room for '" + clip->Name() + "', " + std::to_string(kMaxVoices) +
                 " voices already sound");
    return 0;
  }
  // A sound made on first use is made here, on the game's thread, never in the mixing callback.
  clip->Prepare();
  const VoiceId id = nextId_++;
  Command command;
  command.kind = CommandKind::Play;
  command.id = id;
  // Taken before the move below, which empties `clip`.
  command.clip = clip.get();
  command.loop = loop;
  command.settings = Checked(settings);
  entries_.push_back({id, std::move(clip), loop, command.settings, false});
  Send(command);
  return id;
}

void AudioMixer::Set(VoiceId id, const VoiceSettings& settings) {
  Collect();
  Entry* entry = Find(id);
  if (entry == nullptr) {
    return;
  }
  const VoiceSettings checked = Checked(settings);
  // Comparing checked values matters: a raw NaN never equals itself and would queue a command on
  // every call.
  if (checked.volume == entry->settings.volume && checked.pitch == entry->settings.pitch &&
      checked.pan == entry->settings.pan && checked.paused == entry->settings.paused) {
    return;  // the output sets every voice every frame; most frames change nothing
  }
  entry->settings = checked;
  Command command;
  command.kind = CommandKind::Set;
  command.id = id;
  command.settings = checked;
  Send(command);
}

void AudioMixer::Stop(VoiceId id) {
  Collect();
  Entry* entry = Find(id);
  if (entry == nullptr) {
    return;
  }
  // The entry stays, holding its clip, because the audio thread may still be reading the samples.
  entry->stopping = true;
  Command command;
  command.kind = CommandKind::Stop;
  command.id = id;
  Send(command);
}

void AudioMixer::StopAll() {
  Collect();
  for (Entry& e : entries_) {
    e.stopping = true;
  }
  // One command covers every voice queued before it; a Play sent afterwards is unaffected.
  Command command;
  command.kind = CommandKind::StopAll;
  Send(command);
}

bool AudioMixer::Sounding(VoiceId id) {
  Collect();
  return Find(id) != nullptr;
}

std::vector<AudioMixer::VoiceInfo> AudioMixer::Voices() {
  Collect();
  std::vector<VoiceInfo> voices;
  for (const Entry& e : entries_) {
    if (!e.stopping) {
      voices.push_back({e.id, e.clip->Name(), e.loop, e.settings});
    }
  }
  return voices;
}

void AudioMixer::Apply(const Command& command) {
  switch (command.kind) {
    case CommandKind::Play: {
      Live voice;
      voice.id = command.id;
      voice.clip = command.clip;
      voice.loop = command.loop;
      voice.settings = command.settings;
      // Starting at the target level means a new voice has no fade-in.
      voice.gain = command.settings.volume;
      if (command.clip->HasSamples()) {
        voice.frames = static_cast<double>(command.clip->FrameCount());
        // A 44100 clip in a 48000 mixer advances 0.91875 clip frames per output frame.
        voice.rateRatio = static_cast<double>(command.clip->SampleRate()) / sampleRate_;
      } else {
        // Silent, but it lasts its length like any other clip.
        voice.frames = std::round(static_cast<double>(command.clip->Length()) * sampleRate_);
        // The length is already in output frames: 0.5 seconds at 48000 is 24000 steps at pitch 1.
        voice.rateRatio = 1.0;
      }
      live_.push_back(voice);
      break;
    }
    case CommandKind::Set:
      for (Live& v : live_) {
        if (v.id == command.id) {
          v.settings = command.settings;
        }
      }
      break;
    case CommandKind::Stop:
      for (auto it = live_.begin(); it != live_.end(); ++it) {
        if (it->id == command.id) {
          live_.erase(it);
          break;
        }
      }
      // Reported even when it had already ended: the main thread waits for this to let the clip go.
      ended_.push_back(command.id);
      break;
    case CommandKind::StopAll:
      for (const Live& v : live_) {
        ended_.push_back(v.id);
      }
      live_.clear();
      break;
  }
}

bool AudioMixer::MixVoice(Live& voice, float* out, std::size_t frames) const {
  // Ending an empty voice here also keeps the code below from reading a missing sample or taking
  // fmod by zero.
  if (voice.frames <= 0.0) {
    return false;
  }
  // Returning true keeps the voice in the list with its position and gain untouched.
  if (voice.settings.paused || voice.settings.pitch == 0.0f) {
    return true;
  }
  const double step = voice.settings.pitch * voice.rateRatio;
  const AudioClip& clip = *voice.clip;
  if (!clip.HasSamples()) {
    // With nothing to hear, the whole block is skipped in one step.
    voice.position += step * static_cast<double>(frames);
    if (voice.position >= voice.frames) {
      if (!voice.loop) {
        return false;
      }
      voice.position = std::fmod(voice.position, voice.frames);
    }
    return true;
  }

  const float* samples = clip.Samples().data();
  const std::size_t count = clip.FrameCount();
  const bool stereo = clip.Channels() == 2;
  // Panning only lowers the far side: 0.5 gives left 0.5 and right 1.
  const float panLeft = voice.settings.pan > 0.0f ? 1.0f - voice.settings.pan : 1.0f;
  const float panRight = voice.settings.pan < 0.0f ? 1.0f + voice.settings.pan : 1.0f;
  const float target = voice.settings.volume;
  constexpr float kRampStep = 1.0f / static_cast<float>(kVolumeRampFrames);

  for (std::size_t f = 0; f < frames; ++f) {
    // The gain moves 1/256 per output frame, so going from 1 to 0.5 takes 128 frames. min and max
    // land it exactly on the target, which ends the ramp.
    if (voice.gain != target) {
      voice.gain = voice.gain < target ? std::min(voice.gain + kRampStep, target)
                                       : std::max(voice.gain - kRampStep, target);
    }
    // `position` is below `frames` at the top of each pass, so `i` is a valid frame. Position 2.25
    // reads frame 2 and blends in a quarter of frame 3.
    const auto i = static_cast<std::size_t>(voice.position);
    const float frac = static_cast<float>(voice.position - static_cast<double>(i));
    // The frame after the last is the first again when looping, and silence otherwise.
    const std::size_t next = i + 1 < count ? i + 1 : 0;
    const bool hasNext = i + 1 < count || voice.loop;
    float left = 0.0f;
    float right = 0.0f;
    if (stereo) {
      const float l0 = samples[2 * i];
      const float r0 = samples[2 * i + 1];
      const float l1 = hasNext ? samples[2 * next] : 0.0f;
      const float r1 = hasNext ? samples[2 * next + 1] : 0.0f;
      left = l0 + (l1 - l0) * frac;
      right = r0 + (r1 - r0) * frac;
    } else {
      const float s0 = samples[i];
      const float s1 = hasNext ? samples[next] : 0.0f;
      left = right = s0 + (s1 - s0) * frac;
    }
    out[2 * f] += left * voice.gain * panLeft;
    out[2 * f + 1] += right * voice.gain * panRight;

    voice.position += step;
    if (voice.position >= voice.frames) {
      if (!voice.loop) {
        return false;
      }
      // fmod keeps the overshoot, so the loop stays in time: 100.5 in a 100-frame clip goes on at
      // 0.5. It also copes with a step longer than the clip.
      voice.position = std::fmod(voice.position, voice.frames);
    }
  }
  return true;
}

void AudioMixer::Mix(float* out, std::size_t frames) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // `inbox_` was cleared by the previous Mix, so the swap hands the main thread an empty list.
    inbox_.swap(pending_);
  }
  for (const Command& command : inbox_) {
    Apply(command);
  }
  inbox_.clear();

  std::fill(out, out + 2 * frames, 0.0f);
  for (auto it = live_.begin(); it != live_.end();) {
    if (MixVoice(*it, out, frames)) {
      ++it;
    } else {
      // What the voice added before it ended stays in the buffer.
      ended_.push_back(it->id);
      it = live_.erase(it);
    }
  }
  // Clipping comes after all voices are summed, since together they can exceed full scale.
  for (std::size_t s = 0; s < 2 * frames; ++s) {
    out[s] = SoftClip(out[s]);
  }
  // Relaxed order is enough for a plain count that publishes no other data.
  framesMixed_.fetch_add(frames, std::memory_order_relaxed);

  // Reporting comes last, once no live voice points to these clips, because the main thread may
  // free them as soon as it sees the ids. An id reported twice is harmless, as Collect only erases
  // entries that match.
  if (!ended_.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    released_.insert(released_.end(), ended_.begin(), ended_.end());
    ended_.clear();
  }
}

}  // namespace rv
