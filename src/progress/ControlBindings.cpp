/*
 * Answers whether a driving action is being asked for, by looking up its keys and buttons in a
 * table and asking Input about each. Callers get the table through Current, which picks the
 * running session's or a fixed default set, so a rebinding in the session counts from the next
 * query. Text and FromText carry the table through a recording as one line of numbers. Both walk
 * the actions in enum order, so reordering DriverAction, Key or GamepadButton changes what a
 * stored text means.
 */
#include "progress/ControlBindings.h"

#include <algorithm>

#include "progress/GameSession.h"

namespace rv::progress {

// Each pair lists keys first, then gamepad buttons. An empty button list means ButtonHeld answers
// false for that action.
ControlBindings ControlBindings::Defaults() {
  ControlBindings b;
  b[DriverAction::SteerLeft] = {{Key::Left, Key::A}, {}};
  b[DriverAction::SteerRight] = {{Key::Right, Key::D}, {}};
  b[DriverAction::Throttle] = {{Key::Up, Key::W}, {GamepadButton::South}};
  b[DriverAction::Reverse] = {{Key::Down, Key::S}, {GamepadButton::West}};
  b[DriverAction::Brake] = {{Key::Space}, {GamepadButton::East}};
  b[DriverAction::Rescue] = {{Key::R}, {GamepadButton::Back}};
  b[DriverAction::Camera] = {{Key::C}, {GamepadButton::North}};
  b[DriverAction::Pause] = {{Key::Escape}, {}};
  return b;
}

// The session's table is returned by reference, not copied, so the reference must not outlive that
// session.
const ControlBindings& ControlBindings::Current() {
  static const ControlBindings defaults = Defaults();
  const GameSession* session = GameSession::Current();
  return session != nullptr ? session->bindings : defaults;
}

bool ControlBindings::KeyHeld(DriverAction action) const {
  const std::vector<Key>& keys = (*this)[action].keys;
  return std::any_of(keys.begin(), keys.end(), [](Key k) { return Input::GetKey(k); });
}

bool ControlBindings::KeyWentDown(DriverAction action) const {
  const std::vector<Key>& keys = (*this)[action].keys;
  return std::any_of(keys.begin(), keys.end(), [](Key k) { return Input::GetKeyDown(k); });
}

bool ControlBindings::ButtonHeld(DriverAction action) const {
  const std::vector<GamepadButton>& buttons = (*this)[action].buttons;
  return std::any_of(buttons.begin(), buttons.end(), [](GamepadButton b) { return Input::GetGamepadButton(b); });
}

// An action with nothing bound still writes its '/', so FromText finds the same number of fields
// whatever is bound.
std::string ControlBindings::Text() const {
  std::string out;
  for (std::size_t a = 0; a < kDriverActionCount; ++a) {
    out += a == 0 ? "" : ";";
    const Binding& b = actions[a];
    for (std::size_t k = 0; k < b.keys.size(); ++k) {
      out += (k == 0 ? "" : ",") + std::to_string(static_cast<int>(b.keys[k]));
    }
    out += '/';
    for (std::size_t k = 0; k < b.buttons.size(); ++k) {
      out += (k == 0 ? "" : ",") + std::to_string(static_cast<int>(b.buttons[k]));
    }
  }
  return out;
}

namespace {

// "3,16" (or "") as numbers each below `count`; false for anything else.
bool Numbers(std::string_view text, int count, std::vector<int>& out) {
  out.clear();
  if (text.empty()) {
    return true;
  }
  std::size_t at = 0;
  while (true) {
    // With no comma left, find gives npos, the largest size_t, and min turns that into the end of
    // the text.
    const std::size_t end = std::min(text.find(',', at), text.size());
    const std::string_view part = text.substr(at, end - at);
    // At most five digits keep stoi from overflowing (99999 at most), and the digit test shuts out
    // signs and blanks. An empty part, as after the comma in "3,", fails too.
    if (part.empty() || part.size() > 5 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    const int n = std::stoi(std::string(part));
    if (n >= count) {
      return false;
    }
    out.push_back(n);
    if (end == text.size()) {
      return true;
    }
    at = end + 1;
  }
}

}  // namespace

std::optional<ControlBindings> ControlBindings::FromText(std::string_view text) {
  ControlBindings out;
  std::size_t at = 0;
  for (std::size_t a = 0; a < kDriverActionCount; ++a) {
    const std::size_t end = std::min(text.find(';', at), text.size());
    const std::string_view action = text.substr(at, end - at);
    const std::size_t slash = action.find('/');
    std::vector<int> keys;
    std::vector<int> buttons;
    if (slash == std::string_view::npos ||
        !Numbers(action.substr(0, slash), static_cast<int>(kKeyCount), keys) ||
        !Numbers(action.substr(slash + 1), static_cast<int>(kGamepadButtonCount), buttons)) {
      return std::nullopt;
    }
    for (int k : keys) {
      // Key::None is refused by name, as the range check in Numbers only compares with the key
      // count.
      if (k == static_cast<int>(Key::None)) {
        return std::nullopt;
      }
      out.actions[a].keys.push_back(static_cast<Key>(k));
    }
    for (int b : buttons) {
      out.actions[a].buttons.push_back(static_cast<GamepadButton>(b));
    }
    // Every action but the last ends at a ';', and the last ends the text.
    if ((a + 1 < kDriverActionCount) != (end < text.size())) {
      return std::nullopt;
    }
    // The check above guarantees a ';' at `end` whenever another action follows, so `at` is then
    // at most text.size() and substr cannot throw.
    at = end + 1;
  }
  return out;
}

}  // namespace rv::progress
