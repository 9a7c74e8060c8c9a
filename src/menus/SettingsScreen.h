#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace rv::menus {

/// The settings screen, over the main menu's settings panel or over a race's pause card: the field's
/// difficulty, the two driving assists, and the music and effects volumes (0 to 100 %, in steps of
/// 10, on the mix's music and effects buses; the music switch mutes under them as before). A change
/// of volume is heard at once; the difficulty and the assists reach the next race built, since a race
/// keeps what it was set up with. Every change is handed to `Changed()`, which the game sets to keep
/// the player's settings. The screen shows what is in force whenever it opens.
class SettingsScreen : public Component {
  RV_COMPONENT(SettingsScreen)

 public:
  static constexpr int kVolumeStep = 10;

  static void DescribeOperations(Ops<SettingsScreen>& ops);

  /// The screen itself, shown by OnSettingsOpen and hidden by OnSettingsClose (and whenever what it
  /// stands in, such as the pause card, is hidden).
  Ref<GameObject> panel;
  Ref<Text> difficultyText;
  Ref<Text> autoAccelerateText;
  Ref<Text> steeringAssistText;
  Ref<Text> musicText;
  Ref<Text> effectsText;

  void OnSettingsOpen();
  void OnSettingsClose();
  /// Easy, Normal, Hard, then Easy again.
  void OnDifficulty();
  void OnAutoAccelerate();
  void OnSteeringAssist();
  void OnMusicDown();
  void OnMusicUp();
  void OnEffectsDown();
  void OnEffectsUp();

  /// Told after every change the player makes; empty outside a game.
  static std::function<void()>& Changed();

 protected:
  void Start() override;
  void Update() override;

 private:
  void Show();
  void ChangeVolume(bool music, int by);
  static void Tell();
};

}  // namespace rv::menus
