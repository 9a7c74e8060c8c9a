/*
 * Keeps lists of handlers and runs them when a button is clicked, pressed or released. Click,
 * PointerDown and PointerUp all go through Run, which walks one ClickEvent's entries by index and
 * logs what a handler throws. Handlers may add or remove listeners or destroy the button
 * meanwhile, so removal only marks an entry dead and Compact erases it once no run is in progress.
 * Tint follows from VisualState, which starts from the same IsClickable test that gates clicks and
 * presses.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/ui/CanvasGroup.h"

namespace rv {

SubscriptionId Button::ClickEvent::AddListener(Handler handler) {
  SubscriptionId id = nextId_++;
  entries_.push_back({id, std::move(handler), true});
  return id;
}

SubscriptionId Button::ClickEvent::AddListener(Component& target, std::string operation, OpArg arg) {
  Ref<Component> ref(&target);
  // The name is built now because a destroyed target can no longer be asked for it when the click
  // logs its error.
  std::string targetName = std::string(target.TypeName()) + " on '" + target.gameObject().Name() + "'";
  const SubscriptionId id = AddListener([ref, targetName = std::move(targetName), operation, arg] {
    Component* c = ref.Get();
    if (c == nullptr) {
      Log::Error("Button click: the target of '" + operation + "' (" + targetName + ") has been destroyed");
      return;
    }
    c->CallOperation(operation, arg);
  });
  // The other overload has just appended this entry, so it is the last one. The lambda holds its
  // own copies of the operation and argument, which leaves the originals free to be moved here.
  Entry& entry = entries_.back();
  entry.target = ref;
  entry.operation = std::move(operation);
  entry.arg = std::move(arg);
  return id;
}

void Button::ClickEvent::CheckWiring(const std::string& where, std::vector<std::string>& faults) const {
  for (const Entry& e : entries_) {
    // A plain handler has an empty operation name, so there is nothing to look up.
    if (!e.live || e.operation.empty()) {
      continue;
    }
    const Component* target = e.target.Get();
    if (target == nullptr) {
      faults.push_back(where + " calls " + e.operation + " on a target that is gone");
      continue;
    }
    const OperationInfo* op = target->Operations().Find(e.operation);
    OpArg converted;
    if (op == nullptr || !ConvertArg(e.arg, op->arg, converted)) {
      faults.push_back(where + " calls " + e.operation + ", which " + target->TypeName() + " on '" +
                       target->gameObject().Name() + "' does not have" +
                       (op != nullptr ? std::string(" with that argument") : std::string()));
    }
  }
}

void Button::CheckWiring(std::vector<std::string>& faults) const {
  Component::CheckWiring(faults);
  const std::string name = gameObject().Name() + ": Button.";
  onClick.CheckWiring(name + "onClick", faults);
  onPointerDown.CheckWiring(name + "onPointerDown", faults);
  onPointerUp.CheckWiring(name + "onPointerUp", faults);
}

void Button::ClickEvent::RemoveListener(SubscriptionId id) {
  for (Entry& e : entries_) {
    if (e.id == id) {
      e.live = false;
    }
  }
  Compact();
}

void Button::ClickEvent::RemoveAllListeners() {
  for (Entry& e : entries_) {
    e.live = false;
  }
  Compact();
}

std::size_t Button::ClickEvent::Count() const {
  // Dead entries can linger during a run, so the size of the list may be too high.
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.live; }));
}

void Button::ClickEvent::Compact() {
  // Erasing during a run would shift later entries under its index and make it skip handlers.
  if (running_ == 0) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.live; }),
                   entries_.end());
  }
}

bool Button::IsClickable() const {
  return interactable && IsActiveAndEnabled() && !Destroyed() &&
         CanvasGroup::GroupsAllowInteraction(gameObject());
}

bool Button::Click() {
  if (!IsClickable()) {
    return false;
  }
  Run(onClick, "onClick");
  return true;
}

bool Button::PointerDown() {
  if (!IsClickable()) {
    return false;
  }
  Run(onPointerDown, "onPointerDown");
  return true;
}

void Button::PointerUp() { Run(onPointerUp, "onPointerUp"); }

void Button::Run(ClickEvent& event, const char* what) {
  // A handler may destroy this button (a scene loaded at once); `self` notices, and nothing of the
  // button is touched after that.
  Ref<Button> self(this);
  const std::string where = std::string(what) + " of Button on '" + gameObject().Name() + "'";
  // A count rather than a flag, as a handler may click the same button again: it goes 1, 2, then
  // back to 1, and only the outer run's end compacts.
  ++event.running_;
  // Fixed before the first handler, so entries appended by this run's handlers lie beyond the
  // loop.
  const std::size_t count = event.entries_.size();
  for (std::size_t i = 0; i < count && self; ++i) {
    if (!event.entries_[i].live) {
      continue;
    }
    // The copy also keeps the running function alive if adding a listener reallocates the list.
    Handler handler = event.entries_[i].handler;  // the handler may remove itself
    try {
      handler();
    } catch (const std::exception& e) {
      Log::Error(where + " failed: " + e.what());
    } catch (...) {
      Log::Error(where + " failed: unknown error");
    }
  }
  if (self) {
    --event.running_;
    event.Compact();
  }
}

Button::State Button::VisualState() const {
  // The order sets the priority: a held button that is also hovered shows Pressed, and one that is
  // not clickable shows Disabled even while held.
  if (!IsClickable()) {
    return State::Disabled;
  }
  if (held) {
    return State::Pressed;
  }
  return hovered || focused ? State::Highlighted : State::Normal;
}

Color Button::Tint() const {
  switch (VisualState()) {
    case State::Highlighted:
      return highlightedColor;
    case State::Pressed:
      return pressedColor;
    case State::Disabled:
      return disabledColor;
    case State::Normal:
      break;
  }
  return normalColor;
}

}  // namespace rv
