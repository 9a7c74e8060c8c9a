#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rv::progress {

/// How the player's steering answers: the settings screen's STEERING card, settings.json's keys of the
/// same names. The whole numbers are what the player sets; the race's car input takes them as
/// fractions (race::PlayerControls::Tune). The defaults are the feel the game has always had.
struct ControlTunings {
  // What the player may set: settings.json refuses the rest, the settings screen stops there.
  static constexpr int kMinSensitivity = 25;
  static constexpr int kMaxSensitivity = 200;
  static constexpr int kMaxStickDeadZone = 50;
  static constexpr int kMaxTiltDeadZone = 30;

  /// Percent: the steering keys' speed to full lock, and how strongly every proportional control
  /// steers short of full travel.
  int steeringSensitivity = 100;
  /// Percent of the gamepad stick's travel ignored around its centre.
  int stickDeadZone = 15;
  /// Percent: how strongly the stick steers short of full travel (on top of the steering's).
  int stickSensitivity = 100;
  /// Hundredths of g of sideways tilt, from the calibrated straight-ahead, that steer nothing.
  int tiltDeadZone = 4;
  /// Percent: how strongly tilt steers short of full lock (on top of the steering's).
  int tiltSensitivity = 100;
  /// The sideways tilt (g) that steers straight: the device as the player holds it to play.
  double tiltCalibration = 0.0;

  /// "100 15 100 4 100 0x0p+0": what a recording keeps (the calibration to the bit).
  std::string Text() const;
  /// The tunings `Text` wrote; nothing for anything else (a value out of its range too).
  static std::optional<ControlTunings> FromText(std::string_view text);

  bool operator==(const ControlTunings&) const = default;
};

}  // namespace rv::progress
