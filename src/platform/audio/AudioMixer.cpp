/*
 * Carries voices from the main thread's calls to finished samples and back again. Play, Set, Stop
 * and the bus volumes update the main thread's own records and queue commands; Mix takes the whole
 * queue, applies it to the live voices, then renders block by block from voices to buses, through
 * the master stage and the soft clip. Voices that finish travel back as ids, and Collect, run
 * first by the main thread's voice calls, drops their entries. The ids tie the two sides together,
 * and neither thread touches the other's lists except through the two guarded queues.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Log.h"

namespace rv {
namespace {

// Brings settings into range before they are stored or queued, so the audio thread needs no
// checks. A pitch of -2 becomes 2 and 12 becomes 8, while an infinite pitch becomes 0 and holds
// the voice.
VoiceSettings Checked(const VoiceSettings& in) {
  VoiceSettings out = in;
  out.volume = std::isnan(in.volume) ? 0.0f : std::clamp(in.volume, 0.0f, 1.0f);
  out.pitch = std::isfinite(in.pitch) ? std::min(std::abs(in.pitch), AudioMixer::kMaxPitch) : 0.0f;
  out.pan = std::isnan(in.pan) ? 0.0f : std::clamp(in.pan, -1.0f, 1.0f);
  return out;
}

}  // namespace

AudioMixer::AudioMixer(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : 48000), master_(sampleRate_) {
  // Room enough that the audio thread seldom has to grow a list while it holds the lock.
  pending_.reserve(kMaxVoices * 4);
  inbox_.reserve(kMaxVoices * 4);
  released_.reserve(kMaxVoices * 2);
  ended_.reserve(kMaxVoices * 2);
  live_.reserve(kMaxVoices);
  // Buses start at full level with no glide, matching busVolumes_, and each buffer holds one
  // stereo block.
  for (std::size_t b = 0; b < kAudioBusCount; ++b) {
    busBuffers_[b].assign(2 * kBlockFrames, 0.0f);
    busGains_[b].value = 1.0;
    busGains_[b].target = 1.0;
  }
}

float AudioMixer::SoftClip(float x) {
  const float a = std::abs(x);
  if (a <= kSoftClipKnee) {
    return x;
  }
  // tanh keeps the slope at the knee at 1 (no kink) and approaches full scale without reaching it.
  const float headroom = 1.0f - kSoftClipKnee;
  // An input of 1.0 is one headroom past the knee, so it gives 0.9 + 0.1 * tanh(1), about 0.976.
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
    // Only the swap happens under the lock. Erasing entries may free whole clips, and the audio
    // thread must not wait for that.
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

// A stopping voice counts as gone here although its entry remains, so later Set or Stop calls on
// it do nothing and it can't be revived during its fade.
AudioMixer::Entry* AudioMixer::Find(VoiceId id) {
  for (Entry& e : entries_) {
    if (e.id == id && !e.stopping) {
      return &e;
    }
  }
  return nullptr;
}

VoiceId AudioMixer::Play(std::shared_ptr<const AudioClip> clip, bool loop, const VoiceSettings& settings,
                         AudioBus bus) {
  Collect();
  if (clip == nullptr) {
    return 0;
  }
  // Voices still fading out don't count against the limit, so a stopped voice makes room at once
  // and the live list can briefly hold more than kMaxVoices.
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
  command.clip = clip.get();
  command.loop = loop;
  command.bus = bus;
  command.settings = Checked(settings);
  // The entry must own the clip before the command is sent: the command carries a bare pointer,
  // and the audio thread may use it as soon as it is queued.
  entries_.push_back({id, std::move(clip), loop, bus, command.settings, false});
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
  // Compared after clamping, so asking for volume 1.5 on a voice already at 1 queues nothing.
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
  // The entry stays, and with it the clip, because the audio thread still reads the samples during
  // the fade. Collect removes it once the id comes back.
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
  Command command;
  command.kind = CommandKind::StopAll;
  Send(command);
}

bool AudioMixer::Sounding(VoiceId id) {
  Collect();
  return Find(id) != nullptr;
}

void AudioMixer::SetBusVolume(AudioBus bus, float volume) {
  if (std::isnan(volume)) {
    Log::Error(std::string("Audio mixer: the ") + AudioBusName(bus) + " volume must be a number");
    return;
  }
  const float checked = std::clamp(volume, 0.0f, 1.0f);
  // This is the requested volume, not the gliding one, so BusVolume reports the new value at once.
  float& current = busVolumes_[static_cast<std::size_t>(bus)];
  if (checked == current) {
    return;
  }
  current = checked;
  Command command;
  command.kind = CommandKind::Bus;
  command.bus = bus;
  command.settings.volume = checked;
  Send(command);
}

std::vector<AudioMixer::VoiceInfo> AudioMixer::Voices() {
  Collect();
  std::vector<VoiceInfo> voices;
  for (const Entry& e : entries_) {
    if (!e.stopping) {
      voices.push_back({e.id, e.clip->Name(), e.loop, e.bus, e.settings});
    }
  }
  return voices;
}

// Panning only lowers the far side: volume 0.8 at pan 0.25 aims for 0.6 on the left and 0.8 on the
// right.
void AudioMixer::Aim(Live& voice, int frames) const {
  const VoiceSettings& s = voice.settings;
  const bool silent = voice.ending || s.paused || s.pitch == 0.0f;
  const float panLeft = s.pan > 0.0f ? 1.0f - s.pan : 1.0f;
  const float panRight = s.pan < 0.0f ? 1.0f + s.pan : 1.0f;
  voice.left.To(silent ? 0.0 : s.volume * panLeft, frames);
  voice.right.To(silent ? 0.0 : s.volume * panRight, frames);
  // At pitch 0 the speed is left as it was, so the clip keeps moving while it fades out. A voice
  // that has had no speed yet takes its first one at once, as there is nothing to glide from.
  if (s.pitch > 0.0f) {
    // The place in the clip carries on; only the speed through it glides to the new one.
    voice.speed.To(s.pitch * voice.rateRatio, voice.speed.value > 0.0 ? frames : 0);
  }
  if (!silent) {
    voice.held = false;
  }
}

void AudioMixer::Apply(const Command& command) {
  switch (command.kind) {
    case CommandKind::Play: {
      Live voice;
      voice.id = command.id;
      voice.clip = command.clip;
      voice.loop = command.loop;
      voice.bus = command.bus;
      voice.settings = command.settings;
      if (command.clip->HasSamples()) {
        voice.frames = static_cast<double>(command.clip->FrameCount());
        // A 44100 Hz clip in a 48000 Hz mix moves 0.91875 clip frames per output frame at pitch 1.
        voice.rateRatio = static_cast<double>(command.clip->SampleRate()) / sampleRate_;
      } else {
        // Silent, but it lasts its length like any other clip.
        voice.frames = std::round(static_cast<double>(command.clip->Length()) * sampleRate_);
        voice.rateRatio = 1.0;
      }
      Aim(voice, kStartFrames);
      live_.push_back(voice);
      break;
    }
    case CommandKind::Set:
      for (Live& v : live_) {
        // An ending voice ignores new settings, since aiming it again could turn its fade-out back
        // up.
        if (v.id == command.id && !v.ending) {
          v.settings = command.settings;
          Aim(v, kVolumeRampFrames);
        }
      }
      break;
    case CommandKind::Stop: {
      const auto it =
          std::find_if(live_.begin(), live_.end(), [&](const Live& v) { return v.id == command.id; });
      if (it != live_.end()) {
        if (!it->ending) {
          it->ending = true;
          Aim(*it, kVolumeRampFrames);
        }
      } else {
        // Reported even when it had already ended: the main thread waits for this to let the clip go.
        ended_.push_back(command.id);
      }
      break;
    }
    case CommandKind::StopAll:
      for (Live& v : live_) {
        if (!v.ending) {
          v.ending = true;
          Aim(v, kVolumeRampFrames);
        }
      }
      break;
    case CommandKind::Bus:
      busGains_[static_cast<std::size_t>(command.bus)].To(command.settings.volume, kVolumeRampFrames);
      break;
  }
}

bool AudioMixer::MixVoice(Live& voice, float* out, std::size_t frames) const {
  // An empty clip ends on its first block, which also keeps the wrapping below from dividing by
  // zero.
  if (voice.frames <= 0.0) {
    return false;
  }
  // A starting voice is at level 0 too, but its glide is still running, so it isn't taken for
  // silent.
  const bool gliding = voice.left.left > 0 || voice.right.left > 0;
  const bool silent = !gliding && voice.left.value == 0.0 && voice.right.value == 0.0;
  if (silent && voice.ending) {
    return false;
  }
  // Catches voices that were already silent when paused, such as muted ones, which have no fade to
  // finish before they hold.
  if (silent && (voice.settings.paused || voice.settings.pitch == 0.0f)) {
    voice.held = true;
  }
  if (voice.held) {
    return true;
  }
  const AudioClip& clip = *voice.clip;
  if (silent || !clip.HasSamples()) {
    // Nothing to hear (muted, or a clip of no samples): it only moves on through its clip.
    voice.position += voice.speed.value * static_cast<double>(frames);
    voice.speed.Skip(frames);
    voice.left.Skip(frames);
    voice.right.Skip(frames);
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
  constexpr double kEndFade = 1.0 / kStartFrames;

  for (std::size_t f = 0; f < frames; ++f) {
    // Position is below the clip's length whenever a frame starts, so this index stays inside the
    // samples. Position 10.25 mixes three quarters of frame 10 with one quarter of frame 11.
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
    double gainLeft = voice.left.value;
    double gainRight = voice.right.value;
    if (!voice.loop) {
      // The last moments of a clip that does not end at rest fade out rather than stop dead.
      const double toEnd = (voice.frames - voice.position) / voice.speed.value;
      if (toEnd < kStartFrames) {
        gainLeft *= toEnd * kEndFade;
        gainRight *= toEnd * kEndFade;
      }
    }
    out[2 * f] += static_cast<float>(left * gainLeft);
    out[2 * f + 1] += static_cast<float>(right * gainRight);
    voice.left.Next();
    voice.right.Next();

    voice.position += voice.speed.value;
    voice.speed.Next();
    if (voice.position >= voice.frames) {
      if (!voice.loop) {
        return false;
      }
      // The remainder keeps the fractional place across the loop, and copes with a step that
      // passes a very short clip's end more than once.
      voice.position = std::fmod(voice.position, voice.frames);
    }
    // Checked every frame rather than once a block, so a paused voice stops on the frame its fade
    // ends and resumes from there.
    if (voice.left.left == 0 && voice.right.left == 0 && voice.left.value == 0.0 &&
        voice.right.value == 0.0) {
      // Faded right out: stopped, it is over; paused or held, it waits here.
      if (voice.ending) {
        return false;
      }
      if (voice.settings.paused || voice.settings.pitch == 0.0f) {
        voice.held = true;
        return true;
      }
    }
  }
  return true;
}

void AudioMixer::MixBlock(float* out, std::size_t frames) {
  // Voices add to these buffers, so the last block must be cleared first.
  for (std::vector<float>& bus : busBuffers_) {
    std::fill(bus.begin(), bus.begin() + static_cast<std::ptrdiff_t>(2 * frames), 0.0f);
  }
  for (auto it = live_.begin(); it != live_.end();) {
    if (MixVoice(*it, busBuffers_[static_cast<std::size_t>(it->bus)].data(), frames)) {
      ++it;
    } else {
      ended_.push_back(it->id);
      it = live_.erase(it);
    }
  }
  for (std::size_t f = 0; f < frames; ++f) {
    float left = 0.0f;
    float right = 0.0f;
    for (std::size_t b = 0; b < kAudioBusCount; ++b) {
      const auto gain = static_cast<float>(busGains_[b].value);
      left += busBuffers_[b][2 * f] * gain;
      right += busBuffers_[b][2 * f + 1] * gain;
      // Steps once per frame, after both sides have used the gain, so a bus's glide keeps left and
      // right level.
      busGains_[b].Next();
    }
    out[2 * f] = left;
    out[2 * f + 1] = right;
  }
  master_.Process(out, frames);
  for (std::size_t s = 0; s < 2 * frames; ++s) {
    out[s] = SoftClip(out[s]);
  }
}

void AudioMixer::Mix(float* out, std::size_t frames) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock covers only this swap, and the emptied inbox goes back as the next queue with its
    // capacity kept.
    inbox_.swap(pending_);
  }
  for (const Command& command : inbox_) {
    Apply(command);
  }
  inbox_.clear();

  // A request for 1200 frames runs as blocks of 512, 512 and 176. Commands were applied before the
  // first, so none takes effect midway.
  for (std::size_t done = 0; done < frames; done += kBlockFrames) {
    MixBlock(out + 2 * done, std::min(kBlockFrames, frames - done));
  }
  framesMixed_.fetch_add(frames, std::memory_order_relaxed);

  // The lock is taken again only when a voice ended, so most calls can take it just once.
  if (!ended_.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    released_.insert(released_.end(), ended_.begin(), ended_.end());
    ended_.clear();
  }
}

void AudioMixer::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inbox_.swap(pending_);
  }
  // Queued commands still have to be applied: a Play not yet picked up has an entry holding its
  // clip, and only reporting its id lets Collect drop it.
  for (const Command& command : inbox_) {
    Apply(command);
  }
  inbox_.clear();
  for (const Live& v : live_) {
    ended_.push_back(v.id);
  }
  live_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  released_.insert(released_.end(), ended_.begin(), ended_.end());
  ended_.clear();
}

}  // namespace rv
