#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/TouchControls.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace rv {

/// The driving controls as the chosen control mode shows them: the steering buttons for touch
/// buttons, the tilt indicator (turned as the car steers) for tilt, and the steering wheel for the
/// wheel, which the player turns by dragging round its centre and which springs back when let go.
/// The pedals are the same in every mode and are not its business.
///
/// While the player drives with the keyboard or a gamepad the controls fade out of the view (the
/// CanvasGroup `fade`, over `fadeOutSeconds`), and the first touch or mouse press brings them back at
/// once. Faded, they still take presses: a finger that lands on a pedal drives.
class DrivingControlsView : public Component {
  RV_COMPONENT(DrivingControlsView)

 public:
  Ref<TouchControls> touchControls;
  Ref<GameObject> steerButtons;
  Ref<Image> tiltIndicator;
  Ref<Button> steeringWheel;
  /// Degrees the wheel turns for a full lock either way.
  float wheelLockDegrees = 120.0f;
  /// Degrees the tilt indicator leans at full steer.
  float tiltLeanDegrees = 40.0f;
  /// How fast the wheel springs back when let go, in full locks per second.
  float wheelReturnSpeed = 3.0f;
  /// The group over every driving control; none leaves them shown.
  Ref<CanvasGroup> fade;
  float fadeOutSeconds = 0.8f;
  float fadeInSeconds = 0.15f;

  /// The wheel's angle now, -1 (full left) to 1 (full right).
  float WheelAngle() const { return wheel_; }
  /// Whether the keys or a gamepad drive now (the controls fade), or the screen (they show).
  bool DrivenByKeys() const { return byKeys_; }

 protected:
  void Update() override;

 private:
  void UpdateWheel();
  void UpdateFade();

  float wheel_ = 0.0f;
  bool grabbed_ = false;
  float lastAngle_ = 0.0f;
  bool byKeys_ = false;  // the pointer's angle round the centre last frame, degrees clockwise
};

}  // namespace rv
