#pragma once

#include <cstddef>
#include <cstdint>

namespace rv {

/// The groups the mix is summed in, each with a volume of its own (a player's music and effects
/// settings): every voice sounds through one of them, then through the master stage.
enum class AudioBus : std::uint8_t {
  Music,
  /// Engines, knocks, cues and the interface's sounds: everything that is not the music.
  Effects,
};

inline constexpr std::size_t kAudioBusCount = 2;

inline constexpr const char* AudioBusName(AudioBus bus) {
  return bus == AudioBus::Music ? "music" : "effects";
}

}  // namespace rv
