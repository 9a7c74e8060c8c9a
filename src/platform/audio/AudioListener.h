#pragma once

#include "platform/audio/AudioBus.h"
#include "platform/core/Component.h"

namespace rv {

/// The ears of the scene: it sits on the camera, and sources marked `spatial` are heard from where it
/// stands, facing where it faces (AudioOutput). Of the listeners switched on, the one switched on last
/// listens (a camera cut to a view with its own listener takes the ears along; switching it off
/// gives them back). It also holds the global controls of all sound, class-wide: they cover every
/// source of every scene and stay as set across scene loads, as the game's mute switch expects.
class AudioListener : public Component {
  RV_COMPONENT(AudioListener)

 public:
  /// The listener that listens now: the last one switched on that is still on; nullptr for none.
  static AudioListener* Current();

  /// The global volume, 0 (silent) to 1; every source's heard volume is multiplied by it.
  static float Volume();
  /// Clamped to 0..1; a value that is not a number is refused (logged) and the volume stays.
  static void SetVolume(float volume);
  /// The volume of one bus of the mix, 0 to 1 (1 until set): what a player's music and effects
  /// settings turn. It acts after the global volume, on everything sounding through that bus.
  static float BusVolume(AudioBus bus);
  /// Clamped to 0..1; a value that is not a number is refused (logged) and the volume stays.
  static void SetBusVolume(AudioBus bus, float volume);
  /// While paused, no source moves on through its clip; they go on where they were when unpaused.
  static bool Paused();
  static void SetPause(bool paused);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace rv
