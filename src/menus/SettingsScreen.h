#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "progress/ControlBindings.h"

namespace rv::menus {

/// The settings screen, over the main menu's settings panel or over a race's pause card: the field's
/// difficulty, the two driving assists, and the music and effects volumes (0 to 100 %, in steps of
/// 10, on the mix's music and effects buses; the music switch mutes under them as before). A change
/// of volume is heard at once; the difficulty and the assists reach the next race built, since a race
/// keeps what it was set up with. Every change is handed to `Changed()`, through which the game keeps
/// the player's settings (settings.json). The screen shows what is in force whenever it opens.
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
  /// The controls: a card of its own over this one, a row an action, each button showing the
  /// action's key; pressing it waits for the next key ("PRESS A KEY"), which then does that action
  /// (Escape cancels). A key that did another action is swapped: that action takes this one's key.
  /// The rows show the keyboard or, switched, the gamepad's buttons, rebound the same way.
  Ref<GameObject> controlsPanel;
  std::array<Ref<Text>, progress::kDriverActionCount> keyTexts;
  /// The caption of the button that switches the rows between the keyboard and the gamepad.
  Ref<Text> deviceText;
  /// The steering's tunings: a card of its own over this one, a row each (down, the value, up), and
  /// the tilt's calibration, whose button takes the sideways tilt the device has as it is pressed as
  /// the straight-ahead. Like the difficulty they reach the next race built.
  Ref<GameObject> steeringPanel;
  Ref<Text> steeringSensitivityText;
  Ref<Text> stickDeadZoneText;
  Ref<Text> stickSensitivityText;
  Ref<Text> tiltDeadZoneText;
  Ref<Text> tiltSensitivityText;
  Ref<Text> tiltCalibrationText;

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
  void OnControlsOpen();
  void OnControlsClose();
  /// The rows show, and rebind, the keyboard's keys or the gamepad's buttons.
  void OnControlsDevice();
  void OnRebindSteerLeft() { Rebind(progress::DriverAction::SteerLeft); }
  void OnRebindSteerRight() { Rebind(progress::DriverAction::SteerRight); }
  void OnRebindThrottle() { Rebind(progress::DriverAction::Throttle); }
  void OnRebindReverse() { Rebind(progress::DriverAction::Reverse); }
  void OnRebindBrake() { Rebind(progress::DriverAction::Brake); }
  void OnRebindRescue() { Rebind(progress::DriverAction::Rescue); }
  void OnRebindCamera() { Rebind(progress::DriverAction::Camera); }
  void OnRebindPause() { Rebind(progress::DriverAction::Pause); }
  void OnSteeringOpen();
  void OnSteeringClose();
  void OnSteeringSensitivityDown() { Tune(Tuning::Steering, -1); }
  void OnSteeringSensitivityUp() { Tune(Tuning::Steering, 1); }
  void OnStickDeadZoneDown() { Tune(Tuning::StickDeadZone, -1); }
  void OnStickDeadZoneUp() { Tune(Tuning::StickDeadZone, 1); }
  void OnStickSensitivityDown() { Tune(Tuning::Stick, -1); }
  void OnStickSensitivityUp() { Tune(Tuning::Stick, 1); }
  void OnTiltDeadZoneDown() { Tune(Tuning::TiltDeadZone, -1); }
  void OnTiltDeadZoneUp() { Tune(Tuning::TiltDeadZone, 1); }
  void OnTiltSensitivityDown() { Tune(Tuning::Tilt, -1); }
  void OnTiltSensitivityUp() { Tune(Tuning::Tilt, 1); }
  /// The sideways tilt now (the tilt sensor's, none without one) steers straight from the next race.
  void OnTiltCalibrate();

  /// The tunings' steps: sensitivities by 25 %, the stick's dead zone by 5 %, the tilt's by 0.02 g.
  static constexpr int kSensitivityStep = 25;
  static constexpr int kStickDeadZoneStep = 5;
  static constexpr int kTiltDeadZoneStep = 2;
  /// `value` a step of `step` up (`by` 1) or down (-1), onto the steps (a file's 35 goes to 30 and
  /// 40), and kept from `low` to `high`.
  static int Stepped(int value, int by, int step, int low, int high);

  /// `key` does `action` and nothing else does it any more; an action that had `key` takes the
  /// first key `action` had instead, so no action is left without one.
  static void BindKey(progress::ControlBindings& bindings, progress::DriverAction action, Key key);
  /// The same for a gamepad button.
  static void BindButton(progress::ControlBindings& bindings, progress::DriverAction action, GamepadButton button);
  static std::string ButtonLabel(GamepadButton button);
  /// A controls row is waiting for its key: the screens' own keys (Escape) leave it to the row.
  static bool WaitingForKey() { return waitingAnywhere_; }
  /// "LEFT", "A", "SPACE", "1": a key as the screens show it.
  static std::string KeyLabel(Key key);

  /// Told after every change the player makes, when set.
  static std::function<void()>& Changed();

 protected:
  void Start() override;
  void Update() override;

 private:
  void Show();
  void ChangeVolume(bool music, int by);
  void Rebind(progress::DriverAction action);
  void ShowKeys();
  enum class Tuning { Steering, StickDeadZone, Stick, TiltDeadZone, Tilt };
  void Tune(Tuning tuning, int by);
  void ShowTunings();
  static void Tell();

  /// The action waiting for its key, from the frame after its button was pressed (the press itself
  /// may have been a key).
  int waiting_ = -1;
  inline static bool waitingAnywhere_ = false;
  std::uint64_t waitFrom_ = 0;
  bool gamepad_ = false;
  std::array<bool, kGamepadButtonCount> padWas_{};
};

}  // namespace rv::menus
