#pragma once

#include "platform/core/Component.h"

namespace rv {

/// The ears of the scene (it sits on the camera) and the global controls of all sound. The global
/// volume and pause are class-wide: they cover every source of every scene and stay as set across
/// scene loads, as the game's mute switch expects.
class AudioListener : public Component {
  RV_COMPONENT(AudioListener)

 public:
  /// The global volume, 0 (silent) to 1; every source's heard volume is multiplied by it.
  static float Volume();
  /// Clamped to 0..1; a value that is not a number is refused (logged) and the volume stays.
  static void SetVolume(float volume);
  /// While paused, no source moves on through its clip; they go on where they were when unpaused.
  static bool Paused();
  static void SetPause(bool paused);
};

}  // namespace rv
