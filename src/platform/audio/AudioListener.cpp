/*
 * Holds the global volume and pause flag in file-level variables, so the static accessors work
 * without a listener instance.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace rv {
namespace {

float g_volume = 1.0f;
bool g_paused = false;

}  // namespace

float AudioListener::Volume() {
  return g_volume;
}

void AudioListener::SetVolume(float volume) {
  // std::clamp would let NaN through, as its comparisons are all false.
  if (std::isnan(volume)) {
    Log::Error("The global audio volume must be a number");
    return;
  }
  g_volume = std::clamp(volume, 0.0f, 1.0f);
}

bool AudioListener::Paused() {
  return g_paused;
}

void AudioListener::SetPause(bool paused) {
  g_paused = paused;
}

}  // namespace rv
