/*
 * Builds the settings screen as three stacked cards under one panel: the settings themselves, the
 * key bindings and the steering tunings. Small helpers lay out one row each and return the Text
 * that shows its value, which is stored in the SettingsScreen component. Buttons are tied to that
 * component by operation name, so it handles every press. The two inner screens and then the panel
 * are deactivated at the end, leaving the whole screen hidden until it is opened.
 */
#include "content/SettingsCard.h"

#include <iterator>
#include <string>

#include "content/ScreenLayout.h"
#include "platform/core/Layers.h"
#include "platform/ui/Image.h"

namespace rv::content {

namespace {

// Fully opaque, unlike a plate's default colour, because the cards lie on top of one another and
// the rows beneath must not show through.
constexpr Color kCard{0.08f, 0.1f, 0.16f, 1.0f};
// The settings rows stand 80 apart, so this height leaves 16 between neighbours.
constexpr float kRowHeight = 64.0f;

// A row's name on the left of the card, at height `y` from its middle.
void RowName(World& world, const std::string& name, GameObject* card, const char* text, float y,
             float width = 280.0f, int fontSize = 26, float height = kRowHeight) {
  Caption(world, name + "Caption", card, text, kLeft, {40.0f, y}, {width, height}, fontSize,
          TextAnchor::MiddleLeft);
}

// A button on the right of the row whose caption shows the setting; returns that caption.
Text* Choice(World& world, const std::string& name, GameObject* card, menus::SettingsScreen& screen,
             const char* operation, float y) {
  // The caption starts empty and lies on a child of the button, which is why it is looked up among
  // the children.
  Button* b = CaptionedButton(world, name, card, screen, operation, "", kRight, {-40.0f, y}, {200.0f, kRowHeight}, 28);
  return b->gameObject().GetComponentInChildren<Text>(true);
}

// A volume: down, the percentage, up.
// A volume: down, the percentage, up.
Text* Volume(World& world, const std::string& name, GameObject* card, menus::SettingsScreen& screen,
             const char* down, const char* up, float y) {
  // Measured inwards from the card's right edge, the up button covers 40 to 112, the value 116 to
  // 228 and the down button 232 to 304, with gaps of 4.
  CaptionedButton(world, name + "Down", card, screen, down, "-", kRight, {-232.0f, y}, {72.0f, kRowHeight}, 34);
  Text* value = Caption(world, name + "Value", card, "", kRight, {-116.0f, y}, {112.0f, kRowHeight}, 28);
  CaptionedButton(world, name + "Up", card, screen, up, "+", kRight, {-40.0f, y}, {72.0f, kRowHeight}, 34);
  return value;
}

// The steering card's rows are lower and narrower than the settings card's: six of them and the
// calibration's hint on a card no wider, which clears the large banner beside the pause card.
constexpr float kTuneRowHeight = 56.0f;
// On the 580 wide card a name ends 280 from the left and the down button begins at 292, so a wider
// name would run into it.
constexpr float kTuneNameWidth = 240.0f;
constexpr int kTuneNameSize = 22;

// A tuning: down, the value, up.
Text* Tuning(World& world, const std::string& name, GameObject* card, menus::SettingsScreen& screen,
             float y) {
  // The operation names are put together from the row's name: "StickDeadZone" gives
  // "OnStickDeadZoneDown" and "OnStickDeadZoneUp". Renaming a row therefore changes which
  // operations its buttons call.
  const std::string down = "On" + name + "Down";
  const std::string up = "On" + name + "Up";
  CaptionedButton(world, name + "Down", card, screen, down.c_str(), "-", kRight, {-220.0f, y},
                  {68.0f, kTuneRowHeight}, 34);
  // From the right edge, the up button covers 40 to 108, this value 112 to 216 and the down button
  // 220 to 288.
  Text* value = Caption(world, name + "Value", card, "", kRight, {-112.0f, y}, {104.0f, kTuneRowHeight}, 26);
  CaptionedButton(world, name + "Up", card, screen, up.c_str(), "+", kRight, {-40.0f, y},
                  {68.0f, kTuneRowHeight}, 34);
  return value;
}

}  // namespace

menus::SettingsScreen* AddSettingsCard(World& world, GameObject* parent) {
  GameObject* panel = Child(world, "SettingsScreen", parent);
  panel->SetLayer(Layers::kUI);
  Stretch(panel);
  // Over the menu or the pause card: nothing under it takes a press while it is up.
  panel->AddComponent<Image>()->color = {0.0f, 0.0f, 0.0f, 0.6f};
  GameObject* card = Plate(world, "SettingsScreenCard", panel, kCentre, {0.0f, 0.0f}, {580.0f, 600.0f}, kCard);
  Caption(world, "SettingsScreenTitle", card, "SETTINGS", kTop, {0.0f, -20.0f}, {520.0f, 64.0f}, 44);

  // The screen's own object stays active while the panel is hidden, so that it can open it.
  auto* screen = world.CreateObject("SettingsScreenManager")->AddComponent<menus::SettingsScreen>();
  screen->panel = panel;
  RowName(world, "Difficulty", card, "DIFFICULTY", 170.0f);
  screen->difficultyText = Choice(world, "OnDifficulty", card, *screen, "OnDifficulty", 170.0f);
  RowName(world, "AutoAccelerate", card, "AUTO-ACCELERATE", 90.0f);
  screen->autoAccelerateText = Choice(world, "OnAutoAccelerate", card, *screen, "OnAutoAccelerate", 90.0f);
  RowName(world, "SteeringAssist", card, "STEERING ASSIST", 10.0f);
  screen->steeringAssistText = Choice(world, "OnSteeringAssist", card, *screen, "OnSteeringAssist", 10.0f);
  // A volume row's down button begins 276 from the card's left, so the name is cut from the usual
  // 280 to 200 and ends at 240.
  RowName(world, "MusicVolume", card, "MUSIC", -70.0f, 200.0f);
  screen->musicText = Volume(world, "MusicVolume", card, *screen, "OnMusicDown", "OnMusicUp", -70.0f);
  RowName(world, "EffectsVolume", card, "EFFECTS", -150.0f, 200.0f);
  screen->effectsText = Volume(world, "EffectsVolume", card, *screen, "OnEffectsDown", "OnEffectsUp", -150.0f);
  // Three along the card's foot: the controls' card, the steering's card, and back.
  constexpr glm::vec2 kFootButton{172.0f, kRowHeight};
  // The three buttons are centred 186 apart and 172 wide, which leaves 14 between them and 18 to
  // each side of the card.
  CaptionedButton(world, "OnControlsOpen", card, *screen, "OnControlsOpen", "CONTROLS", kBottom,
                  {-186.0f, 24.0f}, kFootButton, 22);
  CaptionedButton(world, "OnSteeringOpen", card, *screen, "OnSteeringOpen", "STEERING", kBottom,
                  {0.0f, 24.0f}, kFootButton, 22);
  CaptionedButton(world, "OnSettingsClose", card, *screen, "OnSettingsClose", "BACK", kBottom,
                  {186.0f, 24.0f}, kFootButton, 22);

  // The controls, over the settings card: a row an action.
  GameObject* controls = Child(world, "ControlsScreen", panel);
  controls->SetLayer(Layers::kUI);
  Stretch(controls);
  controls->AddComponent<Image>()->color = {0.0f, 0.0f, 0.0f, 0.5f};
  // The same size and centre as the settings card, so this card covers it completely.
  GameObject* keysCard = Plate(world, "ControlsScreenCard", controls, kCentre, {0.0f, 0.0f}, {580.0f, 600.0f}, kCard);
  Caption(world, "ControlsScreenTitle", keysCard, "CONTROLS", kTop, {0.0f, -12.0f}, {520.0f, 56.0f}, 38);
  const struct {
    const char* name;
    const char* label;
    const char* operation;
  } rows[] = {
      {"SteerLeft", "STEER LEFT", "OnRebindSteerLeft"}, {"SteerRight", "STEER RIGHT", "OnRebindSteerRight"},
      {"Throttle", "THROTTLE", "OnRebindThrottle"},     {"Reverse", "REVERSE", "OnRebindReverse"},
      {"Brake", "BRAKE", "OnRebindBrake"},          {"Rescue", "RESCUE", "OnRebindRescue"},
      {"Camera", "CAMERA", "OnRebindCamera"},           {"Pause", "PAUSE", "OnRebindPause"},
  };
  // The assertion catches only a row missing or added. The rows must also stand in the order of
  // the driver actions, since row a fills keyTexts[a] and its button rebinds the action named in
  // the row.
  static_assert(sizeof(rows) / sizeof(rows[0]) == progress::kDriverActionCount);
  for (std::size_t a = 0; a < progress::kDriverActionCount; ++a) {
    // Eight rows run from 196 down to -168. At 48 high they leave 4 between them, and the last one
    // ends 36 above the buttons at the card's foot.
    const float y = 196.0f - 52.0f * static_cast<float>(a);
    Caption(world, std::string(rows[a].name) + "KeyCaption", keysCard, rows[a].label, kLeft, {40.0f, y},
            {280.0f, 48.0f}, 24, TextAnchor::MiddleLeft);
    Button* b = CaptionedButton(world, std::string(rows[a].operation), keysCard, *screen, rows[a].operation, "",
                                kRight, {-40.0f, y}, {200.0f, 48.0f}, 24);
    screen->keyTexts[a] = b->gameObject().GetComponentInChildren<Text>(true);
  }
  Button* device = CaptionedButton(world, "OnControlsDevice", keysCard, *screen, "OnControlsDevice", "GAMEPAD",
                                   kBottom, {-135.0f, 18.0f}, {250.0f, 54.0f});
  screen->deviceText = device->gameObject().GetComponentInChildren<Text>(true);
  CaptionedButton(world, "OnControlsClose", keysCard, *screen, "OnControlsClose", "BACK", kBottom, {135.0f, 18.0f},
                  {250.0f, 54.0f});
  controls->SetActive(false);
  screen->controlsPanel = controls;

  // The steering's tunings, over the settings card too: a row each, and the tilt's calibration.
  GameObject* steering = Child(world, "SteeringScreen", panel);
  steering->SetLayer(Layers::kUI);
  Stretch(steering);
  steering->AddComponent<Image>()->color = {0.0f, 0.0f, 0.0f, 0.5f};
  GameObject* tuneCard =
      Plate(world, "SteeringScreenCard", steering, kCentre, {0.0f, 0.0f}, {580.0f, 600.0f}, kCard);
  Caption(world, "SteeringScreenTitle", tuneCard, "STEERING", kTop, {0.0f, -12.0f}, {520.0f, 56.0f}, 38);
  const struct {
    const char* name;
    const char* label;
    // Each row names the screen's field that receives its value text, so one loop can fill five
    // different members.
    Ref<Text> menus::SettingsScreen::*value;
  } tunings[] = {
      {"SteeringSensitivity", "STEERING", &menus::SettingsScreen::steeringSensitivityText},
      {"StickDeadZone", "STICK DEAD ZONE", &menus::SettingsScreen::stickDeadZoneText},
      {"StickSensitivity", "STICK SENSITIVITY", &menus::SettingsScreen::stickSensitivityText},
      {"TiltDeadZone", "TILT DEAD ZONE", &menus::SettingsScreen::tiltDeadZoneText},
      {"TiltSensitivity", "TILT SENSITIVITY", &menus::SettingsScreen::tiltSensitivityText},
  };
  // The first row's top edge is then at 224, 8 below the title's lower edge at 232.
  constexpr float kTuneTop = 196.0f;
  constexpr float kTuneSpacing = 64.0f;
  for (std::size_t i = 0; i < std::size(tunings); ++i) {
    const float y = kTuneTop - kTuneSpacing * static_cast<float>(i);
    RowName(world, tunings[i].name, tuneCard, tunings[i].label, y, kTuneNameWidth, kTuneNameSize,
            kTuneRowHeight);
    (*screen).*(tunings[i].value) = Tuning(world, tunings[i].name, tuneCard, *screen, y);
  }
  // The calibration takes the place after the last tuning: 196 - 64 * 5 = -124. Another tuning in
  // the table moves it, and the hint below it, down by 64.
  const float calibrationY = kTuneTop - kTuneSpacing * static_cast<float>(std::size(tunings));
  RowName(world, "TiltCalibration", tuneCard, "TILT CALIBRATION", calibrationY, kTuneNameWidth, kTuneNameSize,
          kTuneRowHeight);
  // At 248 wide the button spans exactly what a tuning's down button, value and up button cover
  // together, 40 to 288 from the right edge.
  Button* calibrate = CaptionedButton(world, "OnTiltCalibrate", tuneCard, *screen, "OnTiltCalibrate", "",
                                      kRight, {-40.0f, calibrationY}, {248.0f, kTuneRowHeight}, 28);
  screen->tiltCalibrationText = calibrate->gameObject().GetComponentInChildren<Text>(true);
  // 46 is half the row (28), a gap of 4 and half the hint (14), so the hint sits just under the
  // button.
  Caption(world, "TiltCalibrationHint", tuneCard, "hold the device as you play and tap", kRight,
          {-40.0f, calibrationY - 46.0f}, {400.0f, 28.0f}, 20, TextAnchor::MiddleRight);
  CaptionedButton(world, "OnSteeringClose", tuneCard, *screen, "OnSteeringClose", "BACK", kBottom,
                  {0.0f, 18.0f}, {250.0f, 54.0f});
  steering->SetActive(false);
  screen->steeringPanel = steering;
  // With both inner screens already inactive, activating the panel for the first time shows the
  // settings card alone.
  panel->SetActive(false);
  return screen;
}

}  // namespace rv::content
