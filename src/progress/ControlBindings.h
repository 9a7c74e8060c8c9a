#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Input.h"

namespace rv::progress {

/// What the player's keys and buttons do in a race.
enum class DriverAction { SteerLeft, SteerRight, Throttle, Reverse, Brake, Rescue, Camera, Pause, Count };

inline constexpr std::size_t kDriverActionCount = static_cast<std::size_t>(DriverAction::Count);

/// The table the game layer reads the player's controls through: for each action, the keys and the
/// gamepad buttons that do it. The engine reports the devices and knows no action; a settings screen
/// changes this table (the game's session holds the one in force) and nothing else.
struct ControlBindings {
  struct Binding {
    std::vector<Key> keys;
    std::vector<GamepadButton> buttons;
    bool operator==(const Binding&) const = default;
  };
  std::array<Binding, kDriverActionCount> actions{};

  Binding& operator[](DriverAction action) { return actions[static_cast<std::size_t>(action)]; }
  const Binding& operator[](DriverAction action) const { return actions[static_cast<std::size_t>(action)]; }

  /// The keys the game has always had: arrows or WASD steer, drive and reverse, Space brakes, R
  /// rescues, C switches the camera, Escape pauses; the gamepad's South drives, West reverses, East
  /// brakes, Back rescues and North switches the camera (its stick and triggers are read as axes).
  static ControlBindings Defaults();
  /// The table in force: the game session's, or the defaults outside a game.
  static const ControlBindings& Current();

  /// Whether any key of `action` is held, or went down this frame.
  bool KeyHeld(DriverAction action) const;
  bool KeyWentDown(DriverAction action) const;
  /// Whether any gamepad button of `action` is held.
  bool ButtonHeld(DriverAction action) const;

  /// The table as a recording keeps it: per action its keys' and buttons' numbers ("8,16/;9,19/;...").
  /// The numbers are this build's, as a recording is only ever played by the build that made it.
  std::string Text() const;
  /// The table `Text` wrote; nothing for anything else.
  static std::optional<ControlBindings> FromText(std::string_view text);

  bool operator==(const ControlBindings&) const = default;
};

}  // namespace rv::progress
