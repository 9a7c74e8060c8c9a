#pragma once

#include <optional>
#include <string_view>

#include "progress/ControlTunings.h"

namespace rv::progress {

/// How strong the field is: Normal is each level's own field; Easy and Hard move its best car down or
/// up the pace ladder on every level (data/cars.json, "difficultyRungs").
enum class Difficulty { Easy, Normal, Hard };

/// "easy", "normal", "hard": what settings.json, the command line and scripts call them.
const char* DifficultyName(Difficulty difficulty);
std::optional<Difficulty> DifficultyFromName(std::string_view name);

/// The player's choices a race is built with: the field's difficulty, the driving assists and how the
/// steering answers. The game sets them from the player's settings (and a quick race from its command
/// line); a race scene takes them once, as it is built, so a change reaches the next race, never the
/// one running.
struct DrivingChoices {
  Difficulty difficulty = Difficulty::Normal;
  /// Full throttle unless the player brakes or reverses: one-thumb play on a phone.
  bool autoAccelerate = false;
  /// Steers the car back from a barrier it is about to meet, a little and only there.
  bool steeringAssist = false;
  /// The steering's, the stick's and the tilt's response (a recording keeps them, so a playback steers
  /// as the race did whatever the player has set since).
  ControlTunings tunings;

  /// The choices in force for this run (the defaults until the game sets them).
  static DrivingChoices& Current();

  bool operator==(const DrivingChoices&) const = default;
};

}  // namespace rv::progress
