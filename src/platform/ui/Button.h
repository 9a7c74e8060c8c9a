#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Operation.h"
#include "platform/core/Ref.h"

namespace rv {

/// A button: a press runs its click handlers in the order they were added.
class Button : public Component {
  RV_COMPONENT(Button)

 public:
  using Handler = std::function<void()>;

  /// The click handlers of one button. A handler removed during a click is not run afterwards; one
  /// added during a click runs from the next click on.
  class ClickEvent {
   public:
    ClickEvent() = default;
    // A copy (an instantiated button) gets the same handlers but none of a click now running.
    ClickEvent(const ClickEvent& other) : entries_(other.entries_), nextId_(other.nextId_) {}
    ClickEvent& operator=(const ClickEvent&) = delete;

    SubscriptionId AddListener(Handler handler);
    /// Runs the public operation `operation` of `target` on every click, the way scenes wire their
    /// buttons. The target is held by reference-that-notices: once it is destroyed the click logs an
    /// error instead of reaching freed memory.
    SubscriptionId AddListener(Component& target, std::string operation, OpArg arg = {});
    void RemoveListener(SubscriptionId id);
    void RemoveAllListeners();
    std::size_t Count() const;

   private:
    friend class Button;
    struct Entry {
      SubscriptionId id;
      Handler handler;
      bool live;
      // For a handler that runs an operation by name: its target and name, for the scene check.
      Ref<Component> target{};
      std::string operation{};
      OpArg arg{};
    };
    // Adds a line to `faults` for each operation by name that its target cannot run.
    void CheckWiring(const std::string& where, std::vector<std::string>& faults) const;
    void Compact();

    std::vector<Entry> entries_;
    SubscriptionId nextId_ = 1;
    int running_ = 0;
  };

  /// A button that is not interactable ignores presses (and is drawn greyed out).
  bool interactable = true;
  ClickEvent onClick;
  /// A finger or the mouse went down on the button, and came up again (wherever it came up): what the
  /// held driving controls need. Run only while the button is clickable, except that a release always
  /// follows a press, so that nothing stays held.
  ClickEvent onPointerDown;
  ClickEvent onPointerUp;

  /// How the pointer and the keyboard focus show on the button's image: its colour is multiplied by
  /// the tint of the state it is in.
  enum class State { Normal, Highlighted, Pressed, Disabled };
  Color normalColor = Color::White();
  Color highlightedColor{0.9f, 0.95f, 1.0f, 1.0f};
  Color pressedColor{0.7f, 0.74f, 0.8f, 1.0f};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
  /// Set by the pointer input each frame.
  bool hovered = false;
  bool held = false;
  bool focused = false;
  State VisualState() const;
  Color Tint() const;

  /// Whether a press would be taken now: interactable, active and enabled in the scene, and no
  /// enabled transparency group on it or its parents locked.
  bool IsClickable() const;
  /// Presses the button: runs the click handlers in order when it is clickable and returns whether
  /// it was. A handler that throws is logged and the next one still runs, so one broken handler does
  /// not swallow the others (a click sound and the screen change are often separate handlers).
  bool Click();

  /// Also names each click, press and release operation whose target does not have it (or not with
  /// the argument given): "BUTTON: Button.onClick calls OPERATION, which TYPE on 'OBJECT' does not
  /// have".
  void CheckWiring(std::vector<std::string>& faults) const override;
  /// The pointer went down on the button: runs onPointerDown when it is clickable, and returns
  /// whether it was (only then must a PointerUp follow).
  bool PointerDown();
  /// The pointer that went down on it came up: runs onPointerUp, clickable or not.
  void PointerUp();

 private:
  void Run(ClickEvent& event, const char* what);
};

}  // namespace rv
