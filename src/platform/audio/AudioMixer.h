#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioBus.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/MasterStage.h"

namespace rv {

/// Names one voice of a mixer; 0 is never a voice.
using VoiceId = std::uint64_t;

/// What the main thread may change on a voice while it sounds.
struct VoiceSettings {
  /// 0 to 1; out of range is clamped, a value that is not a number is 0.
  float volume = 1.0f;
  /// Playback speed, 1 as recorded; the sign is ignored, 0 holds the voice where it is (silent), and
  /// speeds above AudioMixer::kMaxPitch play at that.
  float pitch = 1.0f;
  /// -1 (left only) to 1 (right only); 0 leaves both sides at full level.
  float pan = 0.0f;
  /// A paused voice is silent and stays where it is.
  bool paused = false;
};

/// Mixes the voices it holds into interleaved stereo float frames at its sample rate. Each voice plays
/// one clip (resampled by linear interpolation for its pitch and the clip's own rate), at a volume and
/// pan, once or looping, through one of the buses; the buses are summed at their volumes and pass
/// through the master stage (offset removed, peaks limited under MasterStage::kCeiling), which makes
/// the output kLatencyFrames late. A clip without samples plays silently for its length.
///
/// Nothing it does jumps: a voice fades in over kStartFrames when it starts and out over
/// kVolumeRampFrames when it is stopped, paused or held at pitch 0 (so a stopped voice is heard, and
/// reported ended, that much later); a change of volume, pan, pitch or a bus's volume glides to the
/// new value over kVolumeRampFrames; a voice's place in its clip carries on through a pitch change;
/// and a clip that does not end at rest is faded over its last kStartFrames.
///
/// Two threads use it: the main thread starts, changes and stops voices; the audio thread calls Mix.
/// Changes are queued under a mutex held only to hand the queue over, and take effect at the next Mix.
/// The audio thread owns the playing state and never frees a clip: a voice that ends or is stopped is
/// reported back, and the main thread drops its share of the clip on its next call.
class AudioMixer {
 public:
  static constexpr float kMaxPitch = 8.0f;
  /// Voices beyond this are refused (logged): every voice costs time on the audio thread.
  static constexpr std::size_t kMaxVoices = 64;
  /// The output's last guard: above this level it bends towards full scale and never goes past it.
  /// The limiter keeps the sum under MasterStage::kCeiling, below this, so it only ever catches what
  /// rounding leaves.
  static constexpr float kSoftClipKnee = 0.9f;
  /// A change of volume, pan or pitch reaches its new value over this many frames instead of jumping.
  static constexpr int kVolumeRampFrames = 256;
  /// A voice rises from silence over this many frames when it starts (1.3 ms at 48 kHz: a knock keeps
  /// its edge, and a clip that starts away from zero does not click).
  static constexpr int kStartFrames = 64;
  /// How late the output is: the master stage's look-ahead.
  static constexpr std::size_t kLatencyFrames = MasterStage::kLookAheadFrames;
  /// Mix works in pieces of at most this many frames, with buffers made once.
  static constexpr std::size_t kBlockFrames = 512;

  explicit AudioMixer(int sampleRate = 48000);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;
  ~AudioMixer() = default;

  int SampleRate() const { return sampleRate_; }

  // --- main thread ---
  /// Starts `clip` from its beginning on `bus`; returns its voice, or 0 when there is no clip or no
  /// room.
  VoiceId Play(std::shared_ptr<const AudioClip> clip, bool loop, const VoiceSettings& settings = {},
               AudioBus bus = AudioBus::Effects);
  /// Changes a voice's volume, pitch, pan and pause; a voice that has ended is left alone.
  void Set(VoiceId id, const VoiceSettings& settings);
  void Stop(VoiceId id);
  void StopAll();
  /// Whether the voice is still sounding (or paused) as far as the main thread knows: a voice that
  /// ran to its end counts as sounding until the Mix that ended it has reported it.
  bool Sounding(VoiceId id);
  /// A bus's volume, 0 to 1 (clamped; not a number is refused and leaves it), gliding there as any
  /// volume does. Every bus starts at 1.
  void SetBusVolume(AudioBus bus, float volume);
  float BusVolume(AudioBus bus) const { return busVolumes_[static_cast<std::size_t>(bus)]; }

  struct VoiceInfo {
    VoiceId id = 0;
    std::string clip;
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
    VoiceSettings settings;
  };
  /// The voices still sounding, in the order they were started, with their latest settings.
  std::vector<VoiceInfo> Voices();

  // --- audio thread ---
  /// Writes `frames` interleaved stereo frames (2 * frames floats) to `out`, replacing what was there.
  void Mix(float* out, std::size_t frames);
  /// Frames mixed since the mixer was made (any thread).
  std::uint64_t FramesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }
  /// Ends every voice at once, without fading, and reports them: for the thread that owns the mixer
  /// once no audio thread calls Mix any more (a closed device), so that every clip can be let go.
  void Release();

  /// The soft clipping curve of the output's last guard: unchanged up to the knee, then bending to
  /// stay within -1..1.
  static float SoftClip(float x);

 private:
  enum class CommandKind { Play, Set, Stop, StopAll, Bus };
  struct Command {
    CommandKind kind = CommandKind::Set;
    VoiceId id = 0;
    const AudioClip* clip = nullptr;
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
    VoiceSettings settings;
  };
  // The main thread's view: it holds the clip alive until the audio thread has let go of the voice.
  struct Entry {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
    VoiceSettings settings;
    bool stopping = false;
  };
  // A value that glides to its target in equal steps.
  struct Glide {
    double value = 0.0;
    double step = 0.0;
    int left = 0;
    double target = 0.0;
    void To(double to, int frames) {
      target = to;
      left = to != value ? frames : 0;
      step = left > 0 ? (to - value) / left : 0.0;
      if (left <= 0) {
        value = to;
      }
    }
    void Next() {
      if (left > 0) {
        value = --left == 0 ? target : value + step;
      }
    }
    void Skip(std::size_t frames) {
      if (frames >= static_cast<std::size_t>(left)) {
        value = target;
        left = 0;
      } else {
        value += step * static_cast<double>(frames);
        left -= static_cast<int>(frames);
      }
    }
  };
  // The audio thread's playing state.
  struct Live {
    VoiceId id = 0;
    const AudioClip* clip = nullptr;
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
    VoiceSettings settings;
    Glide left;  // the level of each side now
    Glide right;
    Glide speed;             // clip frames per output frame now
    double position = 0.0;   // in clip frames
    double frames = 0.0;     // the clip's length in its frames
    double rateRatio = 1.0;  // clip frames per output frame at pitch 1
    bool ending = false;     // stopped: fading out, then over
    bool held = false;       // paused or at pitch 0, faded out: it stays where it is
  };

  void Send(const Command& command);
  void Collect();
  Entry* Find(VoiceId id);
  void Apply(const Command& command);
  // Where a voice's levels and speed should go after its settings changed, over `frames`.
  void Aim(Live& voice, int frames) const;
  // Mixes one voice into a bus's buffer; false once it has ended.
  bool MixVoice(Live& voice, float* out, std::size_t frames) const;
  void MixBlock(float* out, std::size_t frames);

  const int sampleRate_;
  VoiceId nextId_ = 1;
  std::vector<Entry> entries_;                                // main thread only
  std::vector<VoiceId> collected_;                            // main thread only
  std::array<float, kAudioBusCount> busVolumes_{1.0f, 1.0f};  // main thread only

  std::mutex mutex_;
  std::vector<Command> pending_;   // guarded: written by the main thread
  std::vector<VoiceId> released_;  // guarded: written by the audio thread

  std::vector<Command> inbox_;                                 // audio thread only
  std::vector<Live> live_;                                     // audio thread only
  std::vector<VoiceId> ended_;                                 // audio thread only
  std::array<Glide, kAudioBusCount> busGains_;                 // audio thread only
  std::array<std::vector<float>, kAudioBusCount> busBuffers_;  // audio thread only
  MasterStage master_;                                         // audio thread only
  std::atomic<std::uint64_t> framesMixed_{0};
};

}  // namespace rv
