#pragma once

#include "platform/physics/CarInput.h"
#include "platform/render/CameraCycle.h"
#include "progress/ControlBindings.h"
#include "progress/ControlTunings.h"

namespace rv::race {

/// The player's controls in a frame, read off the devices the engine reports through the table of
/// bindings in force: the car's (steering, throttle, reverse, brake, rescue), and whether the next
/// camera or the pause menu was asked for.
struct PlayerControls {
  /// What the car's input takes: keys and buttons apart, as the car mixes buttons with the triggers.
  static CarInput::Pressed Car(const progress::ControlBindings& bindings);
  /// The next camera: a camera key went down, or a camera button is held.
  static CameraCycle::Asked Camera(const progress::ControlBindings& bindings);
  /// A pause key went down this frame.
  static bool PauseAsked(const progress::ControlBindings& bindings);
  /// The player's tunings on the car's input, as fractions: percents over 100, the tilt's dead zone
  /// in g. The defaults give the input's own values to the bit.
  static void Tune(CarInput& input, const progress::ControlTunings& tunings);
};

}  // namespace rv::race
