#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::menus {

/// The scene's music player: the background music in a loop, a click on request, and the saved mute
/// setting applied to the game's global volume when the scene starts. Every scene that wants music
/// holds its own copy; the pause menu reaches the current one through `instanceOfAudioScript`.
class MusicPlayer : public Component {
  RV_COMPONENT_NAMED(MusicPlayer, "AudioScript")

 public:
  static void DescribeOperations(Ops<MusicPlayer>& ops);

  /// The music player of the current scene; null when the scene has none.
  inline static MusicPlayer* instanceOfAudioScript = nullptr;

  /// The game's own tune and tick unless the scene author picks others; null plays nothing.
  std::shared_ptr<const AudioClip> bgMusic;
  std::shared_ptr<const AudioClip> buttonClick;
  /// Volume of the background music, 0 to 1 (0 unless the scene author sets it).
  float volume = 0.0f;

  MusicPlayer();

  /// Plays the click from its beginning, cutting off one still sounding.
  void playMusic_button();
  /// Starts the music from the beginning of the clip.
  void playMusic_background();
  void StopMusic_background();

  /// The two sources it made (null before Awake), for the scene's tests and scripts.
  AudioSource* BackgroundSource() const { return bgMusicAudioSource.Get(); }
  AudioSource* ClickSource() const { return buttonClickSource.Get(); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  AudioSource* getAudioSource(std::shared_ptr<const AudioClip> clip, bool loop, bool playOnStart,
                              float sourceVolume);

  Ref<AudioSource> buttonClickSource;
  Ref<AudioSource> bgMusicAudioSource;
};

}  // namespace rv::menus
