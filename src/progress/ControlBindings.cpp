#include "progress/ControlBindings.h"

#include <algorithm>

#include "progress/GameSession.h"

namespace rv::progress {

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

}  // namespace rv::progress
