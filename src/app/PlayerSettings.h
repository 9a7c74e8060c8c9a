#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/DisplaySettings.h"
#include "progress/ControlBindings.h"
#include "progress/GameSession.h"

namespace rv::app {

/// Between settings.json and what the game runs with: the field's difficulty, the driving assists and
/// the steering's tunings (progress::DrivingChoices), the music and effects volumes (the mix's buses)
/// and the controls (the game session's bindings table).
namespace player_settings {

/// Puts `settings` in force. A bindings object that names an unknown action, key or button leaves
/// that action as it is and adds a warning.
void Apply(const DisplaySettings& settings, progress::GameSession& session, std::vector<std::string>* warnings = nullptr);

/// Puts one of the settings screen's settings (`key` of Now) in force as `value` and leaves the rest as
/// they are in force now, a choice the command line made for this run among them. "" or why not (as
/// DisplaySettings::Set says).
std::string Change(const std::string& key, const nlohmann::ordered_json& value, progress::GameSession& session);
/// `key` is one of the settings screen's (one of Now's).
bool IsPlayerSetting(const std::string& key);

/// What the settings screen has set now, as settings.json holds it: each key and its value.
std::vector<std::pair<std::string, nlohmann::ordered_json>> Now(const progress::GameSession& session);

/// {"steerLeft": {"keys": ["Left", "A"], "buttons": []}, ...}: every action, in the table's order.
nlohmann::ordered_json BindingsJson(const progress::ControlBindings& bindings);
/// The defaults with what `json` says laid over them.
progress::ControlBindings BindingsFrom(const nlohmann::ordered_json& json, std::vector<std::string>* warnings);

}  // namespace player_settings
}  // namespace rv::app
