/*
 * Keeps the enabled listeners in the order they were enabled, and beside them volumes and a pause
 * flag that belong to no listener and so survive when listeners go.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"

namespace rv {
namespace {

float g_volume = 1.0f;
std::array<float, kAudioBusCount> g_busVolumes{1.0f, 1.0f};
bool g_paused = false;
// Switched-on listeners, the latest last.
std::vector<Ref<AudioListener>> g_listening;

// Sweeps out empty references along with the given listener, so the list does not fill with them.
void Forget(const AudioListener* listener) {
  std::erase_if(g_listening, [listener](const Ref<AudioListener>& r) { return !r || r.Get() == listener; });
}

}  // namespace

AudioListener* AudioListener::Current() {
  // Searches from the newest back, so an inactive listener is passed over without losing its
  // place.
  for (auto it = g_listening.rbegin(); it != g_listening.rend(); ++it) {
    AudioListener* listener = it->Get();
    if (listener != nullptr && !listener->Destroyed() && listener->IsActiveAndEnabled()) {
      return listener;
    }
  }
  return nullptr;
}

void AudioListener::OnEnable() {
  // Removing it first moves a listener enabled again to the end and keeps it listed once.
  Forget(this);
  g_listening.emplace_back(this);
}

void AudioListener::OnDisable() {
  Forget(this);
}

float AudioListener::Volume() {
  return g_volume;
}

void AudioListener::SetVolume(float volume) {
  // Clamping would let NaN through, since its comparisons are all false; infinities clamp
  // normally.
  if (std::isnan(volume)) {
    Log::Error("The global audio volume must be a number");
    return;
  }
  g_volume = std::clamp(volume, 0.0f, 1.0f);
}

float AudioListener::BusVolume(AudioBus bus) {
  return g_busVolumes[static_cast<std::size_t>(bus)];
}

void AudioListener::SetBusVolume(AudioBus bus, float volume) {
  if (std::isnan(volume)) {
    Log::Error(std::string("The ") + AudioBusName(bus) + " volume must be a number");
    return;
  }
  g_busVolumes[static_cast<std::size_t>(bus)] = std::clamp(volume, 0.0f, 1.0f);
}

bool AudioListener::Paused() {
  return g_paused;
}

void AudioListener::SetPause(bool paused) {
  g_paused = paused;
}

}  // namespace rv
