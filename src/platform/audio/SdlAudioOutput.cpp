#include "platform/audio/SdlAudioOutput.h"

#include <algorithm>
#include <string>
#include <system_error>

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

SdlAudioOutput::Opened SdlAudioOutput::TryDevice(const char* driver) {
  Opened result;
  if (std::string error; SdlLibrary::Open(&error) == nullptr) {
    result.failure = "cannot start audio: " + error;
    return result;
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
    result.failure = std::string("cannot start audio: ") + Sdl().GetError();
    return result;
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
    result.failure = std::string("cannot open a sound device: ") + Sdl().GetError();
    Sdl().QuitSubSystem(SDL_INIT_AUDIO);
    return result;
  }
  result.device = device;
  const char* name = Sdl().GetCurrentAudioDriver();
  result.driver = name != nullptr ? name : "";
  return result;
}

bool SdlAudioOutput::TryOpen(const char* driver) {
  Opened opened = TryDevice(driver);
  failure_ = std::move(opened.failure);
  if (opened.device == 0) {
    return false;
  }
  device_ = opened.device;
  subsystemStarted_ = true;
  driver_ = std::move(opened.driver);
  return true;
}

bool SdlAudioOutput::Report(const std::string& first) {
  if (!first.empty()) {
    if (device_ == 0) {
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
  return true;
}

bool SdlAudioOutput::Open() {
  JoinOpener();
  if (IsOpen()) {
    return true;
  }
  std::string first;
  if (!TryOpen(nullptr)) {
    first = failure_;
    if (settings_.fallbackDriver.empty() || !TryOpen(settings_.fallbackDriver.c_str())) {
      return Report(first);
    }
  }
  Report(first);
  Start();
  Sdl().PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioOutput::OpenInBackground() {
  if (IsOpen() || opener_.joinable()) {
    return;
  }
  Start();
  openerDone_ = false;
  try {
    opener_ = std::thread([this] {
      opened_ = TryDevice(nullptr);
      if (opened_.device != 0) {
        // Playing at once: the output is installed, and the mixer holds what played meanwhile.
        Sdl().PauseAudioDevice(opened_.device, 0);
      }
      // SDL keeps the error text per thread: a thread it did not make lets go of it itself.
      Sdl().TLSCleanup();
      openerDone_ = true;
    });
  } catch (const std::system_error&) {
    // No thread to be had (a page built without threads, or a process at its limit): the device is
    // opened here instead, the wait and all, and a failure leaves the game silent as on the thread.
    if (!Open()) {
      Close();
    }
  }
}

bool SdlAudioOutput::Poll() {
  if (!opener_.joinable()) {
    return false;
  }
  if (!openerDone_) {
    return true;
  }
  if (JoinOpener()) {
    Report({});
    return false;
  }
  // The fallback changes SDL's hints, which the main thread alone may do; its driver opens at once.
  const std::string first = opened_.failure;
  if (settings_.fallbackDriver.empty() || !TryOpen(settings_.fallbackDriver.c_str())) {
    Report(first);
    Close();  // silent: nothing is kept for a device that never pulls
    return false;
  }
  Report(first);
  Sdl().PauseAudioDevice(device_, 0);
  return false;
}

bool SdlAudioOutput::JoinOpener() {
  if (!opener_.joinable()) {
    return false;
  }
  opener_.join();
  if (opened_.device == 0) {
    return false;
  }
  device_ = opened_.device;
  subsystemStarted_ = true;
  driver_ = std::move(opened_.driver);
  failure_.clear();
  return true;
}

void SdlAudioOutput::Close() {
  JoinOpener();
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
