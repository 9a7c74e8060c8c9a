/*
 * Carries the player's settings into the running game and reads them back out. Apply writes them
 * to the current DrivingChoices, the audio buses and the session's bindings, and Now reads the
 * same three places. Change joins the two: it rebuilds a full DisplaySettings from Now, sets one
 * key and applies the result, so the live state is the source for everything left alone. Nothing
 * here writes the settings file.
 */
#include "app/PlayerSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioBus.h"
#include "platform/audio/AudioListener.h"
#include "progress/DrivingChoices.h"

namespace rv::app::player_settings {

namespace {

using json = nlohmann::ordered_json;
using progress::DriverAction;

// Indexed by action number and used as the keys in settings.json, so the order must follow
// DriverAction. The assertion below checks the count only; two swapped names would still compile
// and bind the wrong actions.
constexpr const char* kActionNames[] = {"steerLeft", "steerRight", "throttle", "reverse",
                                        "brake",     "rescue",     "camera",   "pause"};
static_assert(sizeof(kActionNames) / sizeof(kActionNames[0]) == progress::kDriverActionCount);
// Indexed by GamepadButton value, with the same need for matching order.
constexpr const char* kButtonNames[] = {"South", "East", "West", "North", "Start", "Back", "LeftShoulder", "RightShoulder"};
static_assert(sizeof(kButtonNames) / sizeof(kButtonNames[0]) == kGamepadButtonCount);

progress::Difficulty FromSettings(DisplaySettings::Difficulty d) {
  return d == DisplaySettings::Difficulty::Easy   ? progress::Difficulty::Easy
         : d == DisplaySettings::Difficulty::Hard ? progress::Difficulty::Hard
                                                  : progress::Difficulty::Normal;
}

// The match is exact, case included; Count stands for no such button.
GamepadButton ButtonNamed(const std::string& name) {
  for (std::size_t b = 0; b < kGamepadButtonCount; ++b) {
    if (name == kButtonNames[b]) {
      return static_cast<GamepadButton>(b);
    }
  }
  return GamepadButton::Count;
}

}  // namespace

// An action with nothing bound is still written, with empty arrays, so reading it back keeps it
// unbound instead of restoring its default.
json BindingsJson(const progress::ControlBindings& bindings) {
  json j = json::object();
  for (std::size_t a = 0; a < progress::kDriverActionCount; ++a) {
    json keys = json::array();
    for (Key k : bindings.actions[a].keys) {
      keys.push_back(KeyName(k));
    }
    json buttons = json::array();
    for (GamepadButton b : bindings.actions[a].buttons) {
      // The value indexes the table directly, so bindings must hold real buttons and never Count.
      buttons.push_back(kButtonNames[static_cast<std::size_t>(b)]);
    }
    j[kActionNames[a]] = {{"keys", keys}, {"buttons", buttons}};
  }
  return j;
}

// Each action named in `j` replaces its default whole, and actions not named keep theirs.
// {"brake": {"keys": ["Space"]}} therefore leaves brake with that key and no buttons. Anything but
// an object gives plain defaults without a warning.
progress::ControlBindings BindingsFrom(const json& j, std::vector<std::string>* warnings) {
  progress::ControlBindings out = progress::ControlBindings::Defaults();
  if (!j.is_object()) {
    return out;
  }
  auto warn = [&](const std::string& text) {
    if (warnings != nullptr) {
      warnings->push_back("settings.json: 'bindings': " + text + "; that action keeps its default");
    }
  };
  for (const auto& [name, value] : j.items()) {
    const auto* at = std::find(std::begin(kActionNames), std::end(kActionNames), name);
    if (at == std::end(kActionNames)) {
      warn("'" + name + "' is no action");
      continue;
    }
    progress::ControlBindings::Binding binding;
    // One bad part spoils the whole entry: `good` never turns true again, and the half-filled
    // binding is dropped below, so an action is never left partly changed.
    bool good = value.is_object();
    if (good && value.contains("keys")) {
      good = value["keys"].is_array();
      // When the value is not an array an empty one is walked instead, and the entry is then
      // refused.
      for (const json& k : good ? value["keys"] : json::array()) {
        const Key key = k.is_string() ? KeyFromName(k.get<std::string>()) : Key::None;
        good = good && key != Key::None;
        binding.keys.push_back(key);
      }
    }
    if (good && value.contains("buttons")) {
      good = value["buttons"].is_array();
      for (const json& b : good ? value["buttons"] : json::array()) {
        const GamepadButton button = b.is_string() ? ButtonNamed(b.get<std::string>()) : GamepadButton::Count;
        good = good && button != GamepadButton::Count;
        binding.buttons.push_back(button);
      }
    }
    if (!good) {
      warn("'" + name + "' is not {\"keys\": [key names], \"buttons\": [button names]}");
      continue;
    }
    // The name's place in the table is the action's index.
    out.actions[static_cast<std::size_t>(at - std::begin(kActionNames))] = std::move(binding);
  }
  return out;
}

// Covers only the settings listed by Now; window size, vsync and the like are GameView's. Bindings
// are rebuilt from the defaults, so earlier ones that `settings` does not mention are lost.
void Apply(const DisplaySettings& settings, progress::GameSession& session, std::vector<std::string>* warnings) {
  progress::DrivingChoices& choices = progress::DrivingChoices::Current();
  choices.difficulty = FromSettings(settings.difficulty);
  choices.autoAccelerate = settings.autoAccelerate;
  choices.steeringAssist = settings.steeringAssist;
  choices.tunings = settings.tunings;
  // Settings hold percent and the buses a fraction: 80 becomes 0.8.
  AudioListener::SetBusVolume(AudioBus::Music, static_cast<float>(settings.musicVolume) / 100.0f);
  AudioListener::SetBusVolume(AudioBus::Effects, static_cast<float>(settings.effectsVolume) / 100.0f);
  session.bindings = BindingsFrom(settings.bindings, warnings);
}

std::vector<std::pair<std::string, json>> Now(const progress::GameSession& session) {
  const progress::DrivingChoices& choices = progress::DrivingChoices::Current();
  // Rounded, not cut off, because a fraction such as 0.29 has no exact binary form and could
  // otherwise come back one percent lower.
  auto percent = [](AudioBus bus) { return static_cast<int>(std::lround(AudioListener::BusVolume(bus) * 100.0f)); };
  return {{"difficulty", progress::DifficultyName(choices.difficulty)},
          {"autoAccelerate", choices.autoAccelerate},
          {"steeringAssist", choices.steeringAssist},
          {"steeringSensitivity", choices.tunings.steeringSensitivity},
          {"stickDeadZone", choices.tunings.stickDeadZone},
          {"stickSensitivity", choices.tunings.stickSensitivity},
          {"tiltDeadZone", choices.tunings.tiltDeadZone},
          {"tiltSensitivity", choices.tunings.tiltSensitivity},
          {"tiltCalibration", choices.tunings.tiltCalibration},
          {"musicVolume", percent(AudioBus::Music)},
          {"effectsVolume", percent(AudioBus::Effects)},
          {"bindings", BindingsJson(session.bindings)}};
}

// This list and Now must name the same keys. One missing here is refused by Change; one missing
// from Now would fall back to its DisplaySettings default whenever another setting changed.
bool IsPlayerSetting(const std::string& key) {
  static const char* const kKeys[] = {"difficulty",      "autoAccelerate",   "steeringAssist",  "steeringSensitivity",
                                      "stickDeadZone",   "stickSensitivity", "tiltDeadZone",    "tiltSensitivity",
                                      "tiltCalibration", "musicVolume",      "effectsVolume",   "bindings"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

std::string Change(const std::string& key, const json& value, progress::GameSession& session) {
  if (!IsPlayerSetting(key)) {
    return "'" + key + "' is not one of the settings screen's";
  }
  // Starts from defaults and lays the live values over them, so a choice made for this run alone
  // survives a change to some other setting.
  DisplaySettings inForce;
  for (const auto& [name, now] : Now(session)) {
    inForce.Set(name, now);
  }
  // Checked before Apply, so a refused value leaves the game as it was.
  if (std::string error = inForce.Set(key, value); !error.empty()) {
    return error;
  }
  Apply(inForce, session);
  return {};
}

}  // namespace rv::app::player_settings
