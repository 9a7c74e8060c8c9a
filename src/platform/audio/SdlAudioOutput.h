#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/audio/AudioOutput.h"

namespace rv {

/// The sound output through an SDL audio device: the device's thread pulls frames from the mixer,
/// everything else (the sink calls, Update) runs on the main thread as AudioOutput says.
///
/// Use: Open() once at start-up (it installs the output as the AudioSink), Update() after every engine
/// frame, Close() (or the destructor) before the engine goes. Start() first installs the sink
/// without a device (the window opens it after its first frame, with OpenInBackground and a Poll
/// after each frame): what plays meanwhile is heard from its start once a device is found. Without a
/// sound card it falls back to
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
  /// Installs the output (Start) and opens the system's device on a thread of its own, so that the
  /// frames go on meanwhile: where there is no device SDL waits about 100 ms before it says so.
  /// The device plays as soon as it is open; what played since Start is heard from its start then.
  /// Poll after every frame finishes the open on the main thread (the log, the fallback driver).
  void OpenInBackground();
  /// While an OpenInBackground is under way, true; once its thread is done, finishes it as Open
  /// would (the fallback driver tried here; silent, the output is closed) and returns false.
  bool Poll();
  /// Stops every voice, closes the device and puts back the sink installed before Open.
  void Close();
  /// Whether a device is open (false while an OpenInBackground is under way).
  bool IsOpen() const { return device_ != 0; }
  /// The SDL audio driver sounding ("pulseaudio", "alsa", "dummy", ...); empty while closed.
  const std::string& Driver() const { return driver_; }
  /// Why the last Open found no output; empty when it found one.
  const std::string& Failure() const { return failure_; }

 private:
  /// A device open or why not, from one try.
  struct Opened {
    std::uint32_t device = 0;
    std::string driver;
    std::string failure;
  };
  /// One try with `driver` (nullptr: SDL's own choice) that touches nothing of this object but the
  /// mixer's address and the settings, so that it may run on the opening thread. SDL's hints are
  /// changed only for a named driver: that try runs on the main thread.
  Opened TryDevice(const char* driver);
  bool TryOpen(const char* driver);
  /// Logs the output found (or why there is none, false) after the system's device gave `first`.
  bool Report(const std::string& first);
  /// Waits for the opening thread, if any, and takes its device: true when it found one.
  bool JoinOpener();

  Settings settings_;
  std::uint32_t device_ = 0;
  std::thread opener_;
  std::atomic<bool> openerDone_{false};
  Opened opened_;  // the opening thread's, read once it is done
  bool subsystemStarted_ = false;
  std::string driver_;
  std::string failure_;
};

}  // namespace rv
