/*
 * Drives the settings, controls and steering panels. A handler writes straight into the live
 * driving choices, the session's bindings or the audio bus volumes, refreshes the texts from those
 * values and calls Tell, which runs the callback held by Changed. Rebinding spans several frames:
 * Rebind marks an action as waiting, and Update takes the first new press from the next frame on.
 * The value handlers that can hit a limit return early when nothing changed, so the callback is
 * not run for them.
 */
#include "menus/SettingsScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/audio/AudioBus.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Require.h"
#include "platform/core/Time.h"
#include "progress/DrivingChoices.h"
#include "progress/GameSession.h"

namespace rv::menus {
namespace {

// Rounds instead of truncating, so that a volume stored as a float comes back as the whole
// percentage that was set. ChangeVolume steps from this number and compares against it.
int Percent(AudioBus bus) {
  return static_cast<int>(std::lround(AudioListener::BusVolume(bus) * 100.0f));
}

const char* OnOff(bool on) {
  return on ? "ON" : "OFF";
}

std::string Upper(const char* text) {
  std::string s(text);
  // The parameter is unsigned char because std::toupper is undefined for the negative values a
  // plain char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

}  // namespace

// Listeners find the methods by these strings, so renaming one here breaks whatever refers to the
// old name.
void SettingsScreen::DescribeOperations(Ops<SettingsScreen>& ops) {
  ops.Add("OnSettingsOpen", &SettingsScreen::OnSettingsOpen);
  ops.Add("OnSettingsClose", &SettingsScreen::OnSettingsClose);
  ops.Add("OnDifficulty", &SettingsScreen::OnDifficulty);
  ops.Add("OnAutoAccelerate", &SettingsScreen::OnAutoAccelerate);
  ops.Add("OnSteeringAssist", &SettingsScreen::OnSteeringAssist);
  ops.Add("OnMusicDown", &SettingsScreen::OnMusicDown);
  ops.Add("OnMusicUp", &SettingsScreen::OnMusicUp);
  ops.Add("OnEffectsDown", &SettingsScreen::OnEffectsDown);
  ops.Add("OnEffectsUp", &SettingsScreen::OnEffectsUp);
  ops.Add("OnControlsOpen", &SettingsScreen::OnControlsOpen);
  ops.Add("OnControlsClose", &SettingsScreen::OnControlsClose);
  ops.Add("OnControlsDevice", &SettingsScreen::OnControlsDevice);
  ops.Add("OnRebindSteerLeft", &SettingsScreen::OnRebindSteerLeft);
  ops.Add("OnRebindSteerRight", &SettingsScreen::OnRebindSteerRight);
  ops.Add("OnRebindThrottle", &SettingsScreen::OnRebindThrottle);
  ops.Add("OnRebindReverse", &SettingsScreen::OnRebindReverse);
  ops.Add("OnRebindBrake", &SettingsScreen::OnRebindBrake);
  ops.Add("OnRebindRescue", &SettingsScreen::OnRebindRescue);
  ops.Add("OnRebindCamera", &SettingsScreen::OnRebindCamera);
  ops.Add("OnRebindPause", &SettingsScreen::OnRebindPause);
  ops.Add("OnSteeringOpen", &SettingsScreen::OnSteeringOpen);
  ops.Add("OnSteeringClose", &SettingsScreen::OnSteeringClose);
  ops.Add("OnSteeringSensitivityDown", &SettingsScreen::OnSteeringSensitivityDown);
  ops.Add("OnSteeringSensitivityUp", &SettingsScreen::OnSteeringSensitivityUp);
  ops.Add("OnStickDeadZoneDown", &SettingsScreen::OnStickDeadZoneDown);
  ops.Add("OnStickDeadZoneUp", &SettingsScreen::OnStickDeadZoneUp);
  ops.Add("OnStickSensitivityDown", &SettingsScreen::OnStickSensitivityDown);
  ops.Add("OnStickSensitivityUp", &SettingsScreen::OnStickSensitivityUp);
  ops.Add("OnTiltDeadZoneDown", &SettingsScreen::OnTiltDeadZoneDown);
  ops.Add("OnTiltDeadZoneUp", &SettingsScreen::OnTiltDeadZoneUp);
  ops.Add("OnTiltSensitivityDown", &SettingsScreen::OnTiltSensitivityDown);
  ops.Add("OnTiltSensitivityUp", &SettingsScreen::OnTiltSensitivityUp);
  ops.Add("OnTiltCalibrate", &SettingsScreen::OnTiltCalibrate);
}

// Digit keys lose the first five characters of their name, the length of "Alpha", so Alpha7 is
// shown as 7. The range test relies on the ten digits being consecutive in Key.
std::string SettingsScreen::KeyLabel(Key key) {
  const std::string name = key >= Key::Alpha0 && key <= Key::Alpha9 ? std::string(KeyName(key)).substr(5) : KeyName(key);
  return Upper(name.c_str());
}

namespace {

// One action's list of keys or buttons takes `given`; whoever had it takes the action's first.
template <class T>
void Bind(progress::ControlBindings& bindings, std::vector<T> progress::ControlBindings::Binding::*list,
          progress::DriverAction action, T given, T none) {
  std::vector<T>& mine = bindings[action].*list;
  // Only the first entry is traded; any further entries of this action are dropped when the list
  // is replaced at the end. Example: throttle has W and brake has Space. Giving Space to throttle
  // leaves brake with W.
  const T old = mine.empty() ? none : mine.front();
  for (progress::ControlBindings::Binding& other : bindings.actions) {
    std::vector<T>& theirs = other.*list;
    if (&theirs == &mine) {
      continue;
    }
    for (T& t : theirs) {
      if (t == given) {
        t = old;
      }
    }
    // An action with an empty list had only `none` to trade. Removing it here leaves the other
    // list shorter, perhaps empty, instead of holding a placeholder that would be shown as a
    // binding.
    theirs.erase(std::remove(theirs.begin(), theirs.end(), none), theirs.end());
  }
  mine = {given};
}

// Indexed by the numeric value of GamepadButton, so the order must follow the enum. The assertion
// catches a changed count but not a changed order.
constexpr const char* kButtonLabels[] = {"SOUTH", "EAST", "WEST", "NORTH", "START", "BACK", "L SHOULDER", "R SHOULDER"};
static_assert(sizeof(kButtonLabels) / sizeof(kButtonLabels[0]) == kGamepadButtonCount);

}  // namespace

std::string SettingsScreen::ButtonLabel(GamepadButton button) {
  const auto i = static_cast<std::size_t>(button);
  // GamepadButton::Count and anything beyond it fall outside the table and get the dash.
  return i < kGamepadButtonCount ? kButtonLabels[i] : "-";
}

void SettingsScreen::BindButton(progress::ControlBindings& bindings, progress::DriverAction action,
                                GamepadButton button) {
  // Count lies one past the real buttons and so serves as the "no button" value for the exchange.
  Bind(bindings, &progress::ControlBindings::Binding::buttons, action, button, GamepadButton::Count);
}

// Switching device abandons a rebind in progress, since the waiting row would otherwise take its
// input from the other device. ShowKeys then overwrites the "PRESS A KEY" prompt.
void SettingsScreen::OnControlsDevice() {
  gamepad_ = !gamepad_;
  waiting_ = -1;
  waitingAnywhere_ = false;
  ShowKeys();
}

void SettingsScreen::BindKey(progress::ControlBindings& bindings, progress::DriverAction action, Key key) {
  Bind(bindings, &progress::ControlBindings::Binding::keys, action, key, Key::None);
}

// The texts are written before the panel is shown, so it appears with current bindings. The device
// last chosen is kept from one opening to the next.
void SettingsScreen::OnControlsOpen() {
  waiting_ = -1;
  waitingAnywhere_ = false;
  ShowKeys();
  Require(controlsPanel, kTypeName, "controlsPanel").SetActive(true);
}

// Ending the wait here keeps Update from binding a key pressed after the panel has closed.
void SettingsScreen::OnControlsClose() {
  waiting_ = -1;
  waitingAnywhere_ = false;
  Require(controlsPanel, kTypeName, "controlsPanel").SetActive(false);
}

void SettingsScreen::Rebind(progress::DriverAction action) {
  // Update writes the new binding into the session, so without one there is nothing to wait for.
  if (progress::GameSession::Current() == nullptr) {
    return;
  }
  waiting_ = static_cast<int>(action);
  waitingAnywhere_ = true;
  // The key that pressed the row may still count as just pressed in this frame; waiting one frame
  // keeps it from becoming the binding.
  waitFrom_ = Time::FrameCount() + 1;
  // Records which buttons are already held. Update accepts only a change from up to down, so a
  // held button must be released and pressed again to count.
  for (std::size_t b = 0; b < kGamepadButtonCount; ++b) {
    padWas_[b] = Input::GetGamepadButton(static_cast<GamepadButton>(b));
  }
  Require(keyTexts[static_cast<std::size_t>(action)], kTypeName, "keyTexts").text = "PRESS A KEY";
}

// Shows only the first key or button of each action, and a dash when the list is empty.
void SettingsScreen::ShowKeys() {
  const progress::ControlBindings& bindings = progress::ControlBindings::Current();
  for (std::size_t a = 0; a < progress::kDriverActionCount; ++a) {
    const std::vector<Key>& keys = bindings.actions[a].keys;
    const std::vector<GamepadButton>& buttons = bindings.actions[a].buttons;
    Require(keyTexts[a], kTypeName, "keyTexts").text = gamepad_ ? (buttons.empty() ? "-" : ButtonLabel(buttons.front()))
                                                                : (keys.empty() ? "-" : KeyLabel(keys.front()));
  }
  if (Text* device = deviceText.Get()) {
    // It names the other device: what a press switches to.
    device->text = gamepad_ ? "KEYBOARD" : "GAMEPAD";
  }
}

// A function-local static, so all instances of the screen share one callback and assigning a new
// one replaces the old. It is empty until someone sets it.
std::function<void()>& SettingsScreen::Changed() {
  static std::function<void()> changed;
  return changed;
}

void SettingsScreen::Start() {
  waitingAnywhere_ = false;
  Require(panel, kTypeName, "panel").SetActive(false);
  Require(controlsPanel, kTypeName, "controlsPanel").SetActive(false);
  Require(steeringPanel, kTypeName, "steeringPanel").SetActive(false);
}

// Moves to the next multiple of `step` in the direction of `by`, of which only the sign matters;
// zero counts as down. With step 5, 37 goes up to (7 + 1) * 5 = 40 and down to (41 / 5 - 1) * 5 =
// 35, while 35 goes to 40 or 30. The integer division expects a value of zero or more. From 0, a
// step down gives -5, which the clamp brings back to `low`.
int SettingsScreen::Stepped(int value, int by, int step, int low, int high) {
  const int stepped = by > 0 ? (value / step + 1) * step : ((value + step - 1) / step - 1) * step;
  return std::clamp(stepped, low, high);
}

void SettingsScreen::OnSteeringOpen() {
  ShowTunings();
  Require(steeringPanel, kTypeName, "steeringPanel").SetActive(true);
}

void SettingsScreen::OnSteeringClose() {
  Require(steeringPanel, kTypeName, "steeringPanel").SetActive(false);
}

void SettingsScreen::Tune(Tuning tuning, int by) {
  using progress::ControlTunings;
  ControlTunings& t = progress::DrivingChoices::Current().tunings;
  // Copied before the change because `t` refers to the live choices; the comparison after the
  // switch needs the old values to notice a step that the clamp undid.
  const ControlTunings was = t;
  // The three sensitivities share their steps and range; the dead zones have their own.
  auto sensitivity = [by](int& v) {
    v = Stepped(v, by, kSensitivityStep, ControlTunings::kMinSensitivity, ControlTunings::kMaxSensitivity);
  };
  switch (tuning) {
    case Tuning::Steering:
      sensitivity(t.steeringSensitivity);
      break;
    case Tuning::StickDeadZone:
      t.stickDeadZone =
          Stepped(t.stickDeadZone, by, kStickDeadZoneStep, 0, ControlTunings::kMaxStickDeadZone);
      break;
    case Tuning::Stick:
      sensitivity(t.stickSensitivity);
      break;
    case Tuning::TiltDeadZone:
      t.tiltDeadZone = Stepped(t.tiltDeadZone, by, kTiltDeadZoneStep, 0, ControlTunings::kMaxTiltDeadZone);
      break;
    case Tuning::Tilt:
      sensitivity(t.tiltSensitivity);
      break;
  }
  if (t == was) {
    return;  // at the end of its range: nothing changed, nothing to keep
  }
  ShowTunings();
  Tell();
}

void SettingsScreen::OnTiltCalibrate() {
  // The device's sideways reading as the player holds it now; a desktop with no sensor reads 0.
  const float sideways = Input::Acceleration().x;
  // A NaN would pass through the rounding and the clamp and be stored as the centre, and an
  // infinity would be clamped to a full 1 g.
  if (!std::isfinite(sideways)) {
    return;
  }
  double& centre = progress::DrivingChoices::Current().tunings.tiltCalibration;
  // To a thousandth of g, far finer than a hand holds still: settings.json says 0.3, not the
  // float's 0.30000001192092896.
  double now = std::clamp(std::round(static_cast<double>(sideways) * 1000.0) / 1000.0, -1.0, 1.0);
  now = now == 0.0 ? 0.0 : now;  // never -0
  // Exact comparison works because a centre set here went through the same rounding: readings of
  // 0.3004 and 0.2996 both become 0.3, so the second press changes nothing.
  if (now == centre) {
    return;
  }
  centre = now;
  ShowTunings();
  Tell();
}

void SettingsScreen::ShowTunings() {
  const progress::ControlTunings& t = progress::DrivingChoices::Current().tunings;
  auto percent = [](int v) { return std::to_string(v) + " %"; };
  // Hundredths of g as the player reads them: 0.04 G.
  auto g = [](double v) {
    // Rounding comes before printing so that the sign can be corrected: -0.004 becomes -0.4
    // hundredths, rounds to -0 and is then replaced by 0.
    double hundredths = std::round(v * 100.0) / 100.0;
    hundredths = hundredths == 0.0 ? 0.0 : hundredths;  // never "-0.00"
    char text[32];
    std::snprintf(text, sizeof text, "%.2f G", hundredths);
    return std::string(text);
  };
  Require(steeringSensitivityText, kTypeName, "steeringSensitivityText").text =
      percent(t.steeringSensitivity);
  Require(stickDeadZoneText, kTypeName, "stickDeadZoneText").text = percent(t.stickDeadZone);
  Require(stickSensitivityText, kTypeName, "stickSensitivityText").text = percent(t.stickSensitivity);
  // The dead zone is stored in whole hundredths of g, so 4 is shown as 0.04 G; the calibration
  // below is already in g.
  Require(tiltDeadZoneText, kTypeName, "tiltDeadZoneText").text = g(t.tiltDeadZone / 100.0);
  Require(tiltSensitivityText, kTypeName, "tiltSensitivityText").text = percent(t.tiltSensitivity);
  Require(tiltCalibrationText, kTypeName, "tiltCalibrationText").text = g(t.tiltCalibration);
}

// Handles a pending rebind first, then the panel's own state. A button taken in the gamepad part
// sets waiting_ to -1, which also skips the keyboard part in the same frame.
void SettingsScreen::Update() {
  if (waiting_ >= 0 && gamepad_ && Time::FrameCount() >= waitFrom_) {
    // A button that went down since the row was pressed (the press itself may have been one).
    for (std::size_t b = 0; b < kGamepadButtonCount && waiting_ >= 0; ++b) {
      const bool held = Input::GetGamepadButton(static_cast<GamepadButton>(b));
      if (held && !padWas_[b]) {
        // The session is looked up again because it may have ended since the row was pressed; the
        // wait then finishes without a binding.
        if (progress::GameSession* session = progress::GameSession::Current()) {
          BindButton(session->bindings, static_cast<progress::DriverAction>(waiting_), static_cast<GamepadButton>(b));
          Tell();
        }
        waiting_ = -1;
        waitingAnywhere_ = false;
        ShowKeys();
      }
      // Updated every frame of the wait, so a button held from the start counts once it has been
      // let go and pressed again.
      padWas_[b] = held;
    }
  }
  if (waiting_ >= 0 && Time::FrameCount() >= waitFrom_) {
    for (std::size_t k = 1; k < kKeyCount; ++k) {
      const auto key = static_cast<Key>(k);
      if (!Input::GetKeyDown(key) || (gamepad_ && key != Key::Escape)) {
        continue;
      }
      // Escape cancels; every other key is taken, Tab and Return too (the gamepad's rows wait for
      // its buttons and let the other keys by).
      if (key != Key::Escape) {
        if (progress::GameSession* session = progress::GameSession::Current()) {
          BindKey(session->bindings, static_cast<progress::DriverAction>(waiting_), key);
          Tell();
        }
      }
      // Reached by Escape as well, where ShowKeys puts the unchanged binding back in place of the
      // prompt.
      waiting_ = -1;
      waitingAnywhere_ = false;
      ShowKeys();
      break;
    }
  }
  GameObject* screen = panel.Get();
  // ActiveSelf is the panel's own switch, whatever its parents do. A panel already closed needs no
  // further work.
  if (screen == nullptr || !screen->ActiveSelf()) {
    return;
  }
  // Hidden with what it stands in (the pause card closed under it): it opens closed next time.
  if (!screen->ActiveInHierarchy()) {
    screen->SetActive(false);
    waiting_ = -1;
    waitingAnywhere_ = false;
  }
}

// The values are read afresh on every opening, before the panel appears, so changes made elsewhere
// since the last time are shown.
void SettingsScreen::OnSettingsOpen() {
  Show();
  Require(panel, kTypeName, "panel").SetActive(true);
}

void SettingsScreen::OnSettingsClose() {
  Require(panel, kTypeName, "panel").SetActive(false);
}

// Covers the main panel's rows only; ShowKeys and ShowTunings do the same for the other two. The
// volumes come from the audio buses, not from the driving choices.
void SettingsScreen::Show() {
  const progress::DrivingChoices& choices = progress::DrivingChoices::Current();
  Require(difficultyText, kTypeName, "difficultyText").text = Upper(progress::DifficultyName(choices.difficulty));
  Require(autoAccelerateText, kTypeName, "autoAccelerateText").text = OnOff(choices.autoAccelerate);
  Require(steeringAssistText, kTypeName, "steeringAssistText").text = OnOff(choices.steeringAssist);
  Require(musicText, kTypeName, "musicText").text = std::to_string(Percent(AudioBus::Music)) + " %";
  Require(effectsText, kTypeName, "effectsText").text = std::to_string(Percent(AudioBus::Effects)) + " %";
}

// Call this after the new value is written, so the callback sees it. The test matters because
// calling an empty std::function throws.
void SettingsScreen::Tell() {
  if (const std::function<void()>& changed = Changed()) {
    changed();
  }
}

void SettingsScreen::OnDifficulty() {
  using progress::Difficulty;
  Difficulty& d = progress::DrivingChoices::Current().difficulty;
  // Cycles Easy, Normal, Hard and back to Easy; `d` is a reference, so the live choice changes at
  // once.
  d = d == Difficulty::Easy ? Difficulty::Normal : d == Difficulty::Normal ? Difficulty::Hard : Difficulty::Easy;
  Show();
  Tell();
}

void SettingsScreen::OnAutoAccelerate() {
  bool& on = progress::DrivingChoices::Current().autoAccelerate;
  on = !on;
  Show();
  Tell();
}

void SettingsScreen::OnSteeringAssist() {
  bool& on = progress::DrivingChoices::Current().steeringAssist;
  on = !on;
  Show();
  Tell();
}

// Counts in whole percent rather than in the bus's float, so repeated presses do not build up
// rounding error. As in Stepped, only the sign of `by` sets the direction.
void SettingsScreen::ChangeVolume(bool music, int by) {
  const AudioBus bus = music ? AudioBus::Music : AudioBus::Effects;
  const int was = Percent(bus);
  // Onto the steps, so that a volume read from a file as 35 goes to 30 and 40.
  const int stepped = by > 0 ? (was / kVolumeStep + 1) * kVolumeStep : ((was + kVolumeStep - 1) / kVolumeStep - 1) * kVolumeStep;
  const int now = std::clamp(stepped, 0, 100);
  // At 100, a step up is clamped back to 100 and ends here, without touching the bus or running
  // the callback; the same holds for a step down at 0.
  if (now == was) {
    return;
  }
  AudioListener::SetBusVolume(bus, static_cast<float>(now) / 100.0f);
  Show();
  Tell();
}

// The four volume buttons differ only in the bus they pick and the sign of the step.
void SettingsScreen::OnMusicDown() {
  ChangeVolume(true, -kVolumeStep);
}
void SettingsScreen::OnMusicUp() {
  ChangeVolume(true, kVolumeStep);
}
void SettingsScreen::OnEffectsDown() {
  ChangeVolume(false, -kVolumeStep);
}
void SettingsScreen::OnEffectsUp() {
  ChangeVolume(false, kVolumeStep);
}

}  // namespace rv::menus
