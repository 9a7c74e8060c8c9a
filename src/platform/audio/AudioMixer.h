#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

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
/// pan, once or looping. A clip without samples plays silently for its length.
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
  /// Above this level the output bends towards full scale and never goes past it.
  static constexpr float kSoftClipKnee = 0.75f;
  /// A volume change reaches its new level over this many frames instead of jumping, which clicks.
  static constexpr int kVolumeRampFrames = 256;

  explicit AudioMixer(int sampleRate = 48000);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;
  ~AudioMixer() = default;

  int SampleRate() const { return sampleRate_; }

  // --- main thread ---
  /// Starts `clip` from its beginning; returns its voice, or 0 when there is no clip or no room.
  VoiceId Play(std::shared_ptr<const AudioClip> clip, bool loop, const VoiceSettings& settings = {});
  /// Changes a voice's volume, pitch, pan and pause; a voice that has ended is left alone.
  void Set(VoiceId id, const VoiceSettings& settings);
  void Stop(VoiceId id);
  void StopAll();
  /// Whether the voice is still sounding (or paused) as far as the main thread knows: a voice that
  /// ran to its end counts as sounding until the Mix that ended it has reported it.
  bool Sounding(VoiceId id);

  struct VoiceInfo {
    VoiceId id = 0;
    std::string clip;
    bool loop = false;
    VoiceSettings settings;
  };
  /// The voices still sounding, in the order they were started, with their latest settings.
  std::vector<VoiceInfo> Voices();

  // --- audio thread ---
  /// Writes `frames` interleaved stereo frames (2 * frames floats) to `out`, replacing what was there.
  void Mix(float* out, std::size_t frames);
  /// Frames mixed since the mixer was made (any thread).
  std::uint64_t FramesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }

  /// The mixer's soft clipping curve: unchanged up to the knee, then bending to stay within -1..1.
  static float SoftClip(float x);

 private:
  enum class CommandKind { Play, Set, Stop, StopAll };
  struct Command {
    CommandKind kind = CommandKind::Set;
    VoiceId id = 0;
    const AudioClip* clip = nullptr;
    bool loop = false;
    VoiceSettings settings;
  };
  // The main thread's view: it holds the clip alive until the audio thread has let go of the voice.
  struct Entry {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    VoiceSettings settings;
    bool stopping = false;
  };
  // The audio thread's playing state.
  struct Live {
    VoiceId id = 0;
    const AudioClip* clip = nullptr;
    bool loop = false;
    VoiceSettings settings;
    float gain = 0.0f;       // the volume now, ramping towards settings.volume
    double position = 0.0;   // in clip frames
    double frames = 0.0;     // the clip's length in its frames
    double rateRatio = 1.0;  // clip frames per output frame at pitch 1
  };

  void Send(const Command& command);
  void Collect();
  Entry* Find(VoiceId id);
  void Apply(const Command& command);
  // Mixes one voice into the stereo buffer; false once it has ended.
  bool MixVoice(Live& voice, float* out, std::size_t frames) const;

  const int sampleRate_;
  VoiceId nextId_ = 1;
  std::vector<Entry> entries_;      // main thread only
  std::vector<VoiceId> collected_;  // main thread only

  std::mutex mutex_;
  std::vector<Command> pending_;   // guarded: written by the main thread
  std::vector<VoiceId> released_;  // guarded: written by the audio thread

  std::vector<Command> inbox_;  // audio thread only
  std::vector<Live> live_;      // audio thread only
  std::vector<VoiceId> ended_;  // audio thread only
  std::atomic<std::uint64_t> framesMixed_{0};
};

}  // namespace rv
