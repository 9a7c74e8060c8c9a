/*
 * Turns mouse, touch, keyboard and gamepad input into presses, clicks, hover and focus on buttons.
 * ButtonAt() finds the button under a point, and presses_ remembers which button each pointer went
 * down on until it is released, cancelled or lost. Update() first lets go of lost presses, then
 * handles pointers, hover and focus keys, and marks held buttons last. Handlers may destroy
 * buttons, so presses keep them as Ref and test them again after handlers have run.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace rv {

namespace {

// Canvases in the order they take a press: the one drawn last (highest sorting order, then the
// later made) first.
std::vector<Canvas*> CanvasesTopFirst(World& world) {
  std::vector<Canvas*> canvases = world.FindObjectsOfType<Canvas>();
  // The ascending sort keeps ties in the order found, and the reversal then puts the later one
  // first. For A, B and C with orders 0, 1 and 0 the result is B, C, A.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::reverse(canvases.begin(), canvases.end());
  return canvases;
}

// The active objects of a canvas in drawing order: parents before children, earlier siblings first.
void DrawOrder(Transform& t, std::vector<GameObject*>& out) {
  // Returning here leaves out the whole subtree, not just this object.
  if (!t.gameObject().ActiveInHierarchy()) {
    return;
  }
  out.push_back(&t.gameObject());
  for (Transform* child : t.Children()) {
    DrawOrder(*child, out);
  }
}

bool PassesPresses(const GameObject& object) {
  for (const Transform* t = &object.transform(); t != nullptr; t = t->Parent()) {
    auto* group = t->gameObject().GetComponent<CanvasGroup>();
    // One such group is enough: another group further down cannot make the object block presses
    // again.
    if (group != nullptr && group->Enabled() && !group->blocksRaycasts) {
      return true;
    }
  }
  return false;
}

// The nearest enabled button on the object or its parents.
Button* ButtonOf(GameObject& object) {
  for (Transform* t = &object.transform(); t != nullptr; t = t->Parent()) {
    auto* button = t->gameObject().GetComponent<Button>();
    if (button != nullptr && button->Enabled()) {
      return button;
    }
  }
  return nullptr;
}

bool CatchesPresses(GameObject& object) {
  auto* button = object.GetComponent<Button>();
  // Enabled() is tested rather than IsClickable(), so a button that is not interactable still
  // stops the press from reaching what lies behind it.
  if (button != nullptr && button->Enabled()) {
    return true;
  }
  auto* image = object.GetComponent<Image>();
  return image != nullptr && image->Enabled() && image->raycastTarget;
}

bool Contains(const RectTransform::Rect& r, glm::vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace

Button* EventSystem::ButtonAt(World& world, glm::vec2 screenPoint, int screenWidth, int screenHeight) {
  for (Canvas* canvas : CanvasesTopFirst(world)) {
    const float scale = canvas->ScaleFactor(screenWidth, screenHeight);
    const RectTransform::Rect root = canvas->RootRect(screenWidth, screenHeight);
    // A 2560x1440 screen with a 1280x720 reference has scale 2, so pixel (600, 400) becomes canvas
    // point (300, 200).
    const glm::vec2 point = screenPoint / scale;
    std::vector<GameObject*> objects;
    DrawOrder(canvas->transform(), objects);
    // Walking the drawing order backward meets the topmost object first.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
      GameObject& object = **it;
      auto* rect = object.GetComponent<RectTransform>();
      if (rect == nullptr || !CatchesPresses(object) || PassesPresses(object) ||
          !Contains(rect->ScreenRect(root), point)) {
        continue;
      }
      // The topmost catcher decides: a button (its own or its parent's), or a panel that keeps the
      // press from whatever lies below it.
      return ButtonOf(object);
    }
  }
  return nullptr;
}

std::vector<Button*> EventSystem::FocusOrder(World& world) {
  std::vector<Canvas*> canvases = CanvasesTopFirst(world);
  // Focus goes through the canvases from the bottom one up, the reverse of how a press searches
  // them.
  std::reverse(canvases.begin(), canvases.end());
  std::vector<Button*> out;
  for (Canvas* canvas : canvases) {
    std::vector<GameObject*> objects;
    DrawOrder(canvas->transform(), objects);
    for (GameObject* object : objects) {
      auto* button = object->GetComponent<Button>();
      // Held controls (the pedals) do nothing on a click: the focus passes them by.
      if (button != nullptr && button->IsClickable() && button->onClick.Count() > 0 &&
          object->GetComponent<RectTransform>() != nullptr) {
        out.push_back(button);
      }
    }
  }
  return out;
}

EventSystem* EventSystem::Current(World& world) {
  return world.FindObjectOfType<EventSystem>();
}

void EventSystem::SetFocus(Button* button) {
  // The old flag is cleared before the new one is set, so focusing the same button again leaves it
  // focused.
  if (focused_) {
    focused_->focused = false;
  }
  focused_ = button;
  if (button != nullptr) {
    button->focused = true;
  }
}

bool EventSystem::HoldingPointer(const Button& button, glm::vec2& screenPoint) const {
  for (const Press& p : presses_) {
    if (p.button.Get() == &button) {
      screenPoint = p.position;
      return true;
    }
  }
  return false;
}

void EventSystem::Update() {
  const InputState& input = Input::State();
  ReleaseLost();

  const glm::vec2 mouse = input.MousePosition();
  // Until the mouse position changes or its button goes down, mouseSeen_ stays false and
  // UpdateHover() highlights nothing.
  if (mouse != lastMouse_) {
    mouseSeen_ = true;
    lastMouse_ = mouse;
  }
  if (input.GetMouseButtonDown(0)) {
    mouseSeen_ = true;
    // Down is handled before up, so a press and release within one frame still make a click.
    PointerDown(kMouse, mouse);
  }
  PointerMoved(kMouse, mouse);
  if (input.GetMouseButtonUp(0)) {
    PointerUp(kMouse, mouse, true);
  }
  for (const Touch& touch : input.Touches()) {
    switch (touch.phase) {
      case TouchPhase::Began:
        PointerDown(touch.fingerId, touch.position);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        PointerMoved(touch.fingerId, touch.position);
        break;
      case TouchPhase::Ended:
        PointerUp(touch.fingerId, touch.position, true);
        break;
      case TouchPhase::Canceled:
        PointerUp(touch.fingerId, touch.position, false);
        break;
    }
  }
  UpdateHover();
  UpdateFocusKeys();
  MarkHeld();
}

void EventSystem::OnDisable() {
  // Nothing may stay held once presses are no longer followed: the accelerator would stick.
  std::vector<Press> presses = std::move(presses_);
  // A moved-from vector has unspecified contents, so it is emptied explicitly; the release
  // handlers run below then find no press left.
  presses_.clear();
  for (Press& p : presses) {
    if (p.button) {
      p.button->held = false;
      p.button->PointerUp();
    }
  }
  if (hovered_) {
    hovered_->hovered = false;
  }
  hovered_ = nullptr;
  SetFocus(nullptr);
}

void EventSystem::PointerDown(int pointer, glm::vec2 position) {
  // A finger id reused before its end reached us: the old press ends first.
  PointerUp(pointer, position, false);
  const InputState& input = Input::State();
  Button* button = ButtonAt(world(), position, input.ScreenWidth(), input.ScreenHeight());
  if (pointer == kMouse) {
    SetFocus(nullptr);
  }
  if (button == nullptr) {
    return;
  }
  Ref<Button> target(button);
  // The handlers run inside PointerDown() and may destroy the button; a press is recorded only
  // when it was accepted and the button survived.
  if (!button->PointerDown() || !target) {
    return;
  }
  presses_.push_back({pointer, target, position});
}

void EventSystem::PointerMoved(int pointer, glm::vec2 position) {
  for (Press& p : presses_) {
    if (p.pointer == pointer) {
      p.position = position;
    }
  }
}

void EventSystem::PointerUp(int pointer, glm::vec2 position, bool click) {
  auto it =
      std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointer == pointer; });
  if (it == presses_.end()) {
    return;
  }
  Ref<Button> button = it->button;
  // The press is removed before any handler runs, because a handler may change presses_ and leave
  // `it` invalid.
  presses_.erase(it);
  if (!button) {
    return;
  }
  button->held = false;
  button->PointerUp();
  // The button is tested a second time because its onPointerUp handlers may have destroyed it.
  if (!click || !button) {
    return;
  }
  const InputState& input = Input::State();
  // A click needs the release to be over the button where the press began; letting go elsewhere
  // gives a release without a click.
  if (ButtonAt(world(), position, input.ScreenWidth(), input.ScreenHeight()) == button.Get()) {
    button->Click();
  }
}

void EventSystem::ReleaseLost() {
  // A held button that went away (its panel hidden, its object destroyed) is let go at once: the
  // pointer's release would otherwise never reach it.
  for (std::size_t i = 0; i < presses_.size();) {
    Ref<Button> button = presses_[i].button;
    if (button && button->IsClickable()) {
      ++i;
      continue;
    }
    // After the erase the next press has moved to index i, so i only advances past presses that
    // are kept.
    presses_.erase(presses_.begin() + static_cast<std::ptrdiff_t>(i));
    if (button) {
      button->held = false;
      button->PointerUp();
    }
  }
}

void EventSystem::UpdateHover() {
  Button* now = nullptr;
  if (mouseSeen_) {
    const InputState& input = Input::State();
    now = ButtonAt(world(), lastMouse_, input.ScreenWidth(), input.ScreenHeight());
  }
  if (hovered_.Get() == now) {
    return;
  }
  if (hovered_) {
    hovered_->hovered = false;
  }
  hovered_ = now;
  if (now != nullptr) {
    now->hovered = true;
  }
}

void EventSystem::UpdateFocusKeys() {
  const InputState& input = Input::State();
  if (focused_ && !focused_->IsClickable()) {
    SetFocus(nullptr);
  }
  const bool shift = input.GetKey(Key::LeftShift) || input.GetKey(Key::RightShift);
  int step = 0;
  if (input.GetKeyDown(Key::Tab)) {
    step = shift ? -1 : 1;
  }
  // The gamepad's shoulders walk the focus; its buttons are read as levels, so only a change counts.
  const bool right = input.GetGamepadButton(GamepadButton::RightShoulder);
  const bool left = input.GetGamepadButton(GamepadButton::LeftShoulder);
  const bool south = input.GetGamepadButton(GamepadButton::South);
  // Comparing with the last frame's levels gives one step per push, however long the button is
  // held. A pad step replaces a Tab step, and right wins over left.
  if (right && !padRight_) {
    step = 1;
  } else if (left && !padLeft_) {
    step = -1;
  }
  const bool submitPad = south && !padSouth_;
  padRight_ = right;
  padLeft_ = left;
  padSouth_ = south;

  if (step != 0) {
    std::vector<Button*> order = FocusOrder(world());
    if (!order.empty()) {
      auto at = std::find(order.begin(), order.end(), focused_.Get());
      // With nothing focused, going forward starts at -1 and lands on 0, while going backward
      // starts at 0 and lands on the last button.
      std::ptrdiff_t index = at == order.end() ? (step > 0 ? -1 : 0) : at - order.begin();
      const auto n = static_cast<std::ptrdiff_t>(order.size());
      // The remainder can be negative in C++: with n = 3, (0 - 1) % 3 is -1, and adding 3 gives
      // index 2.
      index = ((index + step) % n + n) % n;
      SetFocus(order[static_cast<std::size_t>(index)]);
    }
  }
  // This comes after the step, so Tab and Return in the same frame click the newly focused button.
  if ((input.GetKeyDown(Key::Return) || submitPad) && focused_) {
    focused_->Click();
  }
}

// The flag is set again each frame because PointerUp() clears `held` when one finger lifts, while
// another may still be pressing the same button.
void EventSystem::MarkHeld() {
  for (Press& p : presses_) {
    if (p.button) {
      p.button->held = true;
    }
  }
}

}  // namespace rv
