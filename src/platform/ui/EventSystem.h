#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

namespace rv {

class World;

/// Turns the pointer and the keyboard into button presses for the interface on screen. Every scene
/// has one, before anything else, so that a click reaches its button in the same frame as the
/// components that watch the keys.
///
/// Mouse and touch: a press goes to the topmost button under the pointer (the canvas with the highest
/// sorting order first, then later siblings before earlier ones); an image that catches the pointer
/// (a panel) stops it from reaching what lies below. The button is held while the pointer stays
/// down, wherever it moves, and it is clicked when the pointer comes up over the same button. Each
/// finger holds its own button, so the accelerator and a steering button can be held together.
///
/// Keyboard and gamepad: Tab (or the right shoulder) moves the focus to the next clickable button in
/// screen order, Shift+Tab (or the left shoulder) to the previous; Return (or the gamepad's south
/// button) clicks the focused one. The mouse clears the focus.
class EventSystem : public Component {
  RV_COMPONENT(EventSystem)

 public:
  /// The pointer's id for the mouse; fingers use their own ids (0 and up).
  static constexpr int kMouse = -1;

  /// The button a press at `screenPoint` (pixels from the bottom-left corner) would reach, or
  /// nullptr when there is none or a panel above it catches the press.
  static Button* ButtonAt(World& world, glm::vec2 screenPoint, int screenWidth, int screenHeight);
  /// Every clickable button on screen with something to do on a click, in the order the focus
  /// walks them.
  static std::vector<Button*> FocusOrder(World& world);

  Button* Focused() const { return focused_.Get(); }
  /// Moves the focus (nullptr clears it).
  void SetFocus(Button* button);
  /// Where the pointer holding `button` is now, in screen pixels; false when none holds it.
  bool HoldingPointer(const Button& button, glm::vec2& screenPoint) const;

  /// The scene's event system, when it has one.
  static EventSystem* Current(World& world);

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  struct Press {
    int pointer = kMouse;
    Ref<Button> button;
    glm::vec2 position{0.0f};
  };

  void PointerDown(int pointer, glm::vec2 position);
  void PointerMoved(int pointer, glm::vec2 position);
  void PointerUp(int pointer, glm::vec2 position, bool click);
  void ReleaseLost();
  void UpdateHover();
  void UpdateFocusKeys();
  void MarkHeld();

  std::vector<Press> presses_;
  Ref<Button> focused_;
  Ref<Button> hovered_;
  glm::vec2 lastMouse_{0.0f};
  bool mouseSeen_ = false;
  bool padRight_ = false;
  bool padLeft_ = false;
  bool padSouth_ = false;
};

}  // namespace rv
