#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/AudioOutput.h"

namespace rv {

/// The sound output through an SDL audio device: the device's thread pulls frames from the mixer,
/// everything else (the sink calls, Update) runs on the main thread as AudioOutput says.
///
/// Use: Open() once at start-up (it installs the output as the AudioSink), Update() after every engine
/// frame, Close() (or the destructor) before the engine goes. Start() first installs the sink
/// without a device (the window opens it after its first frame): what plays meanwhile is heard from
/// its start once Open() finds a device. Without a sound card it falls back to
/// SDL's "dummy" driver, which consumes sound at the device's pace and plays it nowhere; if even that
/// fails the game stays silent. It never stops the game.
class SdlAudioOutput final : public AudioOutput {
 public:
  struct Settings : AudioOutput::Settings {
    /// Frames the device asks for at a time: about 21 ms at 48 kHz.
    int bufferFrames = 1024;
    /// The SDL driver tried when the system's own device cannot be opened; empty tries none.
    std::string fallbackDriver = "dummy";
  };

  SdlAudioOutput() : SdlAudioOutput(Settings{}) {}
  explicit SdlAudioOutput(const Settings& settings);
  ~SdlAudioOutput() override;

  /// Opens the device and installs this output as the AudioSink. True when sound goes out (through
  /// the system's device or the fallback driver, logged either way); false when the game stays
  /// silent: why is logged and kept in Failure(), and nothing is installed.
  bool Open();
  /// Stops every voice, closes the device and puts back the sink installed before Open.
  void Close();
  bool IsOpen() const { return device_ != 0; }
  /// The SDL audio driver sounding ("pulseaudio", "alsa", "dummy", ...); empty while closed.
  const std::string& Driver() const { return driver_; }
  /// Why the last Open found no output; empty when it found one.
  const std::string& Failure() const { return failure_; }

 private:
  bool TryOpen(const char* driver);

  Settings settings_;
  std::uint32_t device_ = 0;
  bool subsystemStarted_ = false;
  std::string driver_;
  std::string failure_;
};

}  // namespace rv
