#include "platform/physics/DrivingControlsView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/CarControllerSettings.h"
#include "platform/physics/CarInput.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace rv {

namespace {

// The centre of an element on the screen, in pixels, through the canvas above it.
bool ScreenCentre(const GameObject& object, glm::vec2& centre) {
  auto* rect = object.GetComponent<RectTransform>();
  const Canvas* canvas = nullptr;
  for (const Transform* t = &object.transform(); t != nullptr && canvas == nullptr; t = t->Parent()) {
    canvas = t->gameObject().GetComponent<Canvas>();
  }
  if (rect == nullptr || canvas == nullptr) {
    return false;
  }
  const InputState& input = Input::State();
  const int w = input.ScreenWidth();
  const int h = input.ScreenHeight();
  centre = rect->ScreenRect(canvas->RootRect(w, h)).Center() * canvas->ScaleFactor(w, h);
  return true;
}

// Keys and gamepad controls that drive a car; the menu keys and the camera key are not driving.
bool DrivingByKeysOrPad() {
  for (Key key : {Key::Up, Key::Down, Key::Left, Key::Right, Key::W, Key::A, Key::S, Key::D, Key::Space}) {
    if (Input::GetKey(key)) {
      return true;
    }
  }
  for (GamepadAxis axis : {GamepadAxis::LeftX, GamepadAxis::LeftY, GamepadAxis::TriggerLeft,
                           GamepadAxis::TriggerRight}) {
    if (std::fabs(Input::GetGamepadAxis(axis)) > 0.3f) {
      return true;
    }
  }
  for (GamepadButton button : {GamepadButton::South, GamepadButton::East, GamepadButton::West}) {
    if (Input::GetGamepadButton(button)) {
      return true;
    }
  }
  return false;
}

bool TouchedOrClicked() {
  for (int b = 0; b < kMouseButtonCount; ++b) {
    if (Input::GetMouseButtonDown(b)) {
      return true;
    }
  }
  return Input::TouchCount() > 0;
}

float DegreesBetween(float from, float to) {
  float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
  return d < -180.0f ? d + 360.0f : d;
}

}  // namespace

void DrivingControlsView::UpdateFade() {
  if (TouchedOrClicked()) {
    byKeys_ = false;
  } else if (DrivingByKeysOrPad()) {
    byKeys_ = true;
  }
  CanvasGroup* group = fade.Get();
  if (group == nullptr) {
    return;
  }
  // Real time: the controls come back in a paused race as well.
  const float dt = Time::UnscaledDeltaTime();
  const float alpha = group->Alpha();
  if (byKeys_) {
    group->SetAlpha(alpha - dt / std::max(0.01f, fadeOutSeconds));
  } else {
    group->SetAlpha(alpha + dt / std::max(0.01f, fadeInSeconds));
  }
}

void DrivingControlsView::Update() {
  UpdateFade();
  const MobileControllerType mode = CarControllerSettings::Instance().mobileController;
  if (GameObject* buttons = steerButtons.Get()) {
    buttons->SetActive(mode == MobileControllerType::TouchScreen);
  }
  if (Image* tilt = tiltIndicator.Get()) {
    tilt->gameObject().SetActive(mode == MobileControllerType::Gyro);
    const CarInput* input = world().FindObjectOfType<CarInput>();
    // Leaning with the car's steer shows the player how far the tilt turns the wheels (an image
    // turns anticlockwise for a positive rotation, a right turn is clockwise).
    tilt->rotation = input != nullptr ? -input->Steer() * tiltLeanDegrees : 0.0f;
  }
  if (Button* wheel = steeringWheel.Get()) {
    wheel->gameObject().SetActive(mode == MobileControllerType::SteeringWheel);
    UpdateWheel();
  }
}

void DrivingControlsView::UpdateWheel() {
  Button* wheel = steeringWheel.Get();
  glm::vec2 pointer{0.0f};
  glm::vec2 centre{0.0f};
  EventSystem* events = EventSystem::Current(world());
  const bool held = wheel->gameObject().ActiveInHierarchy() && events != nullptr &&
                    events->HoldingPointer(*wheel, pointer) && ScreenCentre(wheel->gameObject(), centre);
  if (held) {
    const glm::vec2 d = pointer - centre;
    // Screen y is up, and a wheel turned right goes clockwise: the angle is measured clockwise.
    const float angle = std::atan2(d.x, d.y) * 57.29578f;
    // Turned by how far the pointer went round since the last frame, so a drag of more than half a
    // turn keeps its direction.
    if (grabbed_) {
      wheel_ = std::clamp(wheel_ + DegreesBetween(lastAngle_, angle) / wheelLockDegrees, -1.0f, 1.0f);
    }
    grabbed_ = true;
    lastAngle_ = angle;
  } else {
    grabbed_ = false;
    const float step = wheelReturnSpeed * Time::UnscaledDeltaTime();
    wheel_ = wheel_ > 0.0f ? std::max(0.0f, wheel_ - step) : std::min(0.0f, wheel_ + step);
  }
  if (auto* image = wheel->GetComponent<Image>()) {
    image->rotation = -wheel_ * wheelLockDegrees;
  }
  if (TouchControls* controls = touchControls.Get()) {
    controls->SetWheel(wheel_);
  }
}

}  // namespace rv
