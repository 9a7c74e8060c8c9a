#pragma once

#include "platform/core/Input.h"
#include "platform/physics/CarInput.h"

namespace rv::test {

/// The keys and buttons a car's input takes in these tests, read straight off the devices: the game's
/// own table of bindings lives above the engine, which knows no key.
inline CarInput::Pressed TestKeys() {
  CarInput::Pressed p;
  p.left = Input::GetKey(Key::Left) || Input::GetKey(Key::A);
  p.right = Input::GetKey(Key::Right) || Input::GetKey(Key::D);
  p.forward = Input::GetKey(Key::Up) || Input::GetKey(Key::W);
  p.back = Input::GetKey(Key::Down) || Input::GetKey(Key::S);
  p.padForward = Input::GetGamepadButton(GamepadButton::South);
  p.padBack = Input::GetGamepadButton(GamepadButton::West);
  p.brake = Input::GetKey(Key::Space) || Input::GetGamepadButton(GamepadButton::East);
  p.rescue = Input::GetKeyDown(Key::R);
  p.rescueButton = Input::GetGamepadButton(GamepadButton::Back);
  return p;
}

}  // namespace rv::test
