/*
 * Holds a plain pointer to the installed sink, without owning it. Install returns nullptr when the
 * silent sink was in use, and passing that back restores the silent one.
 */
#include "platform/audio/AudioSink.h"

namespace rv {
namespace {

class SilentSink final : public AudioSink {
 public:
  void Played(const AudioSource&, const AudioClip&, const AudioPlay&) override {}
  void Stopped(const AudioSource&) override {}
  void Paused(const AudioSource&, bool) override {}
};

SilentSink g_silent;
AudioSink* g_installed = nullptr;

}  // namespace

AudioSink& AudioSink::Current() {
  return g_installed != nullptr ? *g_installed : g_silent;
}

AudioSink* AudioSink::Install(AudioSink* sink) {
  AudioSink* previous = g_installed;
  g_installed = sink;
  return previous;
}

}  // namespace rv
