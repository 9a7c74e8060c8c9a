#include "platform/audio/SdlAudioOutput.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/sdl/SdlLibrary.h"

namespace rv {
namespace {

void FillBuffer(void* userdata, Uint8* stream, int length) {
  auto* mixer = static_cast<AudioMixer*>(userdata);
  const auto frames = static_cast<std::size_t>(length) / (2 * sizeof(float));
  mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(const Settings& settings) : AudioOutput(settings), settings_(settings) {
  settings_.sampleRate = Mixer().SampleRate();
  settings_.bufferFrames = std::clamp(settings_.bufferFrames, 64, 8192);
}

SdlAudioOutput::~SdlAudioOutput() {
  Close();
}

bool SdlAudioOutput::TryOpen(const char* driver) {
  if (std::string error; SdlLibrary::Open(&error) == nullptr) {
    failure_ = "cannot start audio: " + error;
    return false;
  }
  if (driver != nullptr) {
    // Above the SDL_AUDIODRIVER variable too: that is what named the driver that just failed.
    Sdl().SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  }
  const int started = Sdl().InitSubSystem(SDL_INIT_AUDIO);
  if (driver != nullptr) {
    Sdl().ResetHint(SDL_HINT_AUDIODRIVER);
  }
  if (started != 0) {
    failure_ = std::string("cannot start audio: ") + Sdl().GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = settings_.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(settings_.bufferFrames);
  want.callback = &FillBuffer;
  want.userdata = &Mixer();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device really takes, so the mixer's format holds.
  const SDL_AudioDeviceID device = Sdl().OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    failure_ = std::string("cannot open a sound device: ") + Sdl().GetError();
    Sdl().QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  device_ = device;
  subsystemStarted_ = true;
  const char* name = Sdl().GetCurrentAudioDriver();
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
  Start();
  Sdl().PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioOutput::Close() {
  if (device_ != 0) {
    // Returns once the device's thread has finished its last buffer.
    Sdl().CloseAudioDevice(device_);
    device_ = 0;
  }
  if (subsystemStarted_) {
    Sdl().QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted_ = false;
  }
  driver_.clear();
  Finish();
}

}  // namespace rv
