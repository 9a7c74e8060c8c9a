#include "race/ControlsHelp.h"

#include <vector>

#include "menus/SettingsScreen.h"
#include "platform/core/Require.h"

namespace rv::race {

using progress::DriverAction;

void ControlsHelp::DescribeRequired(Required<ControlsHelp>& required) {
  required.Add("text", &ControlsHelp::text);
}

namespace {

// Every key of the action as the settings screen names them: "UP/W".
std::string KeysOf(const progress::ControlBindings& bindings, DriverAction action) {
  std::string keys;
  for (Key key : bindings[action].keys) {
    keys += (keys.empty() ? "" : "/") + menus::SettingsScreen::KeyLabel(key);
  }
  return keys;
}

}  // namespace

std::string ControlsHelp::Describe(const progress::ControlBindings& bindings) {
  struct Entry {
    const char* label;
    std::string keys;
  };
  // The steering's two directions are one entry: "STEER LEFT RIGHT" reads as the pair it is.
  const std::string left = KeysOf(bindings, DriverAction::SteerLeft);
  const std::string right = KeysOf(bindings, DriverAction::SteerRight);
  const std::string steer = left.empty() || right.empty() ? left + right : left + " " + right;
  // Two entries a line at most, so that a rebound key with a long name still fits the card.
  const std::vector<std::vector<Entry>> lines = {
      {{"STEER", steer}},
      {{"THROTTLE", KeysOf(bindings, DriverAction::Throttle)},
       {"REVERSE", KeysOf(bindings, DriverAction::Reverse)}},
      {{"BRAKE", KeysOf(bindings, DriverAction::Brake)}, {"RESCUE", KeysOf(bindings, DriverAction::Rescue)}},
      {{"CAMERA", KeysOf(bindings, DriverAction::Camera)}, {"PAUSE", KeysOf(bindings, DriverAction::Pause)}},
  };
  std::string out;
  for (const std::vector<Entry>& line : lines) {
    std::string text;
    for (const Entry& e : line) {
      if (!e.keys.empty()) {
        text += (text.empty() ? "" : "   ") + std::string(e.label) + " " + e.keys;
      }
    }
    if (!text.empty()) {
      out += (out.empty() ? "" : "\n") + text;
    }
  }
  return out;
}

void ControlsHelp::OnEnable() {
  Show();
}

void ControlsHelp::Update() {
  Show();
}

void ControlsHelp::Show() {
  Require(text, kTypeName, "text").text = Describe(progress::ControlBindings::Current());
}

}  // namespace rv::race
