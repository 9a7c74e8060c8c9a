/*
 * Queues key, mouse button, touch and focus events as they arrive and turns them into one steady
 * picture of the input per frame. BeginFrame drains the queues and holds back what would hide an
 * earlier change, while pointer position, tilt, pad and screen size take effect at once.
 * CaptureFrame and RestoreFrame copy that picture out and in. Apart from Focused, the static Input
 * readers go through CurrentInput, which picks the running engine's state or a blank one.
 */
#include "platform/core/Input.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/core/Engine.h"

namespace rv {
namespace {

// Indexed by the numeric value of Key, so the order must match the enum. The assertion below
// checks only the count: two swapped names would still compile.
constexpr const char* kKeyNames[] = {
    "None",    "Escape",   "Return", "Space",     "Backspace",  "Tab",         "Up",
    "Down",    "Left",     "Right",  "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt", "RightAlt", "A",      "B",         "C",          "D",           "E",
    "F",       "G",        "H",      "I",         "J",          "K",           "L",
    "M",       "N",        "O",      "P",         "Q",          "R",           "S",
    "T",       "U",        "V",      "W",         "X",          "Y",           "Z",
    "Alpha0",  "Alpha1",   "Alpha2", "Alpha3",    "Alpha4",     "Alpha5",      "Alpha6",
    "Alpha7",  "Alpha8",   "Alpha9", "F1",        "F2",         "F3",          "F4",
    "F5",      "F6",       "F7",     "F8",        "F9",         "F10",         "F11",
    "F12",
};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<std::size_t>(Key::Count));

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // casts are needed since tolower is undefined for a negative char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

const char* KeyName(Key key) {
  auto i = static_cast<std::size_t>(key);
  return i < static_cast<std::size_t>(Key::Count) ? kKeyNames[i] : "None";
}

Key KeyFromName(std::string_view name) {
  if (SameIgnoringCase(name, "Enter")) {
    return Key::Return;
  }
  if (SameIgnoringCase(name, "Esc")) {
    return Key::Escape;
  }
  if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) {
    // Relies on Alpha0 to Alpha9 being consecutive in the enum: "7" gives Alpha0 + 7, which is
    // Alpha7.
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (name[0] - '0'));
  }
  for (std::size_t i = 1; i < static_cast<std::size_t>(Key::Count); ++i) {
    if (SameIgnoringCase(name, kKeyNames[i])) {
      return static_cast<Key>(i);
    }
  }
  return Key::None;
}

void InputState::PressKey(Key key) {
  keyEvents_.push_back({key, true});
}
void InputState::ReleaseKey(Key key) {
  keyEvents_.push_back({key, false});
}
void InputState::TapKey(Key key) {
  PressKey(key);
  ReleaseKey(key);
}

void InputState::BeginTouch(int fingerId, glm::vec2 position) {
  touchEvents_.push_back({TouchEvent::Kind::Begin, fingerId, position});
}
void InputState::MoveTouch(int fingerId, glm::vec2 position) {
  touchEvents_.push_back({TouchEvent::Kind::Move, fingerId, position});
}
void InputState::EndTouch(int fingerId) {
  touchEvents_.push_back({TouchEvent::Kind::End, fingerId, {}});
}

void InputState::PressMouse(int button) {
  mouseEvents_.push_back({button, true});
}
void InputState::ReleaseMouse(int button) {
  mouseEvents_.push_back({button, false});
}

void InputState::SetGamepadAxis(GamepadAxis axis, float value) {
  axes_[static_cast<std::size_t>(axis)] = std::clamp(value, -1.0f, 1.0f);
}
void InputState::SetGamepadButton(GamepadButton button, bool down) {
  buttons_[static_cast<std::size_t>(button)] = down;
}

void InputState::SetScreenSize(int width, int height) {
  // A window reported as 0 wide or high is stored as 1, so readers can divide by either side.
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

// Releases go through the queues so that BeginFrame still shows each held key and button coming up
// and each touch ending. Axes and pad buttons have no such edges and are cleared at once.
void InputState::ReleaseAll() {
  for (std::size_t i = 0; i < kKeys; ++i) {
    if (held_[i]) {
      keyEvents_.push_back({static_cast<Key>(i), false});
    }
  }
  for (const Touch& t : touches_) {
    touchEvents_.push_back({TouchEvent::Kind::End, t.fingerId, {}});
  }
  for (int b = 0; b < kMouseButtons; ++b) {
    if (mouseHeld_[static_cast<std::size_t>(b)]) {
      mouseEvents_.push_back({b, false});
    }
  }
  axes_.fill(0.0f);
  buttons_.fill(false);
}

void InputState::SetFocused(bool focused) {
  // Compared with the device's state, not focused_, which lags behind while changes wait in the
  // queue.
  if (focused == deviceFocused_) {
    return;
  }
  deviceFocused_ = focused;
  focusEvents_.push_back(focused);
  if (!focused) {
    // Keys let go of elsewhere never come back up here.
    ReleaseAll();
  }
}

bool InputState::AnyKeyDown() const {
  return std::any_of(down_.begin(), down_.end(), [](bool d) { return d; });
}

// Call once per frame, before the input is read: each call wipes the previous down and up edges,
// so a second one in the same frame would lose them.
void InputState::BeginFrame() {
  down_.fill(false);
  up_.fill(false);
  // One change per key per frame; later changes of the same key wait for the next frame.
  std::set<Key> changed;
  std::deque<KeyEvent> later;
  while (!keyEvents_.empty()) {
    KeyEvent e = keyEvents_.front();
    keyEvents_.pop_front();
    if (e.key == Key::None || e.key >= Key::Count) {
      continue;
    }
    if (changed.count(e.key) != 0) {
      // Down, up, down of one key between two frames thus shows as down now, up on the next frame
      // and down again on the third.
      later.push_back(e);
      continue;
    }
    std::size_t i = Index(e.key);
    // An event that matches the held state, such as a repeated press, is dropped without using up
    // the key's one change.
    if (e.down && !held_[i]) {
      held_[i] = true;
      down_[i] = true;
      changed.insert(e.key);
    } else if (!e.down && held_[i]) {
      held_[i] = false;
      up_[i] = true;
      changed.insert(e.key);
    }
  }
  keyEvents_ = std::move(later);
  // One focus change a frame, so a brief loss and return still shows as an unfocused frame.
  if (!focusEvents_.empty()) {
    focused_ = focusEvents_.front();
    focusEvents_.pop_front();
  }

  mouseDown_.fill(false);
  mouseUp_.fill(false);
  std::deque<MouseEvent> laterMouse;
  std::array<bool, kMouseButtons> mouseChanged{};
  while (!mouseEvents_.empty()) {
    MouseEvent e = mouseEvents_.front();
    mouseEvents_.pop_front();
    if (!Valid(e.button)) {
      continue;
    }
    auto b = static_cast<std::size_t>(e.button);
    if (mouseChanged[b]) {
      laterMouse.push_back(e);
      continue;
    }
    if (e.down != mouseHeld_[b]) {
      mouseHeld_[b] = e.down;
      (e.down ? mouseDown_ : mouseUp_)[b] = true;
      mouseChanged[b] = true;
    }
  }
  mouseEvents_ = std::move(laterMouse);
  // Scroll added since the last frame is shown for this frame alone, then counting starts again
  // from zero.
  scroll_ = pendingScroll_;
  pendingScroll_ = 0.0f;

  // Touches that ended last frame are gone; the rest start the frame stationary.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0.0f);
  }
  std::set<int> touched;
  std::deque<TouchEvent> laterTouch;
  // A quick swipe whose begin, move and end arrive together is spread over three frames: Began,
  // then Moved, then Ended.
  while (!touchEvents_.empty()) {
    TouchEvent e = touchEvents_.front();
    touchEvents_.pop_front();
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == e.fingerId; });
    bool seen = touched.count(e.fingerId) != 0;
    switch (e.kind) {
      case TouchEvent::Kind::Begin:
        if (it != touches_.end() || seen) {
          laterTouch.push_back(e);
          break;
        }
        touches_.push_back({e.fingerId, e.position, glm::vec2(0.0f), TouchPhase::Began});
        touched.insert(e.fingerId);
        break;
      case TouchEvent::Kind::Move:
        if (it == touches_.end()) {
          // A move for a finger that is not listed is dropped, unless other touch events are
          // already held back; then it queues up behind them.
          if (!laterTouch.empty()) {
            laterTouch.push_back(e);
          }
          break;
        }
        if (it->phase == TouchPhase::Began && seen) {
          // Began this frame: the movement shows next frame.
          laterTouch.push_back(e);
          break;
        }
        // Moves within a frame add up: from 10 to 14 and then to 20 gives a delta of 4 + 6 = 10.
        // This is why the delta is zeroed above.
        it->deltaPosition += e.position - it->position;
        it->position = e.position;
        it->phase = TouchPhase::Moved;
        touched.insert(e.fingerId);
        break;
      case TouchEvent::Kind::End:
        if (it == touches_.end()) {
          if (!laterTouch.empty()) {
            laterTouch.push_back(e);
          }
          break;
        }
        // Ending now would overwrite the Began or Moved phase set earlier this frame, and readers
        // would miss it.
        if (seen) {
          laterTouch.push_back(e);
          break;
        }
        it->phase = TouchPhase::Ended;
        touched.insert(e.fingerId);
        break;
    }
  }
  touchEvents_ = std::move(laterTouch);
}

InputFrame InputState::CaptureFrame() const {
  InputFrame f;
  f.held = held_;
  f.down = down_;
  f.up = up_;
  f.touches = touches_;
  f.acceleration = acceleration_;
  f.mousePosition = mousePosition_;
  f.mouseHeld = mouseHeld_;
  f.mouseDown = mouseDown_;
  f.mouseUp = mouseUp_;
  f.scroll = scroll_;
  f.axes = axes_;
  f.buttons = buttons_;
  f.screenWidth = screenWidth_;
  f.screenHeight = screenHeight_;
  f.withheld = withheld_;
  f.focused = focused_;
  return f;
}

// The reverse of CaptureFrame, field for field: a new member of InputFrame has to be added to
// both, or a playback would leave the old value standing. The queues, pendingScroll_ and
// deviceFocused_ belong to the device and are left alone.
void InputState::RestoreFrame(const InputFrame& f) {
  held_ = f.held;
  down_ = f.down;
  up_ = f.up;
  touches_ = f.touches;
  acceleration_ = f.acceleration;
  mousePosition_ = f.mousePosition;
  mouseHeld_ = f.mouseHeld;
  mouseDown_ = f.mouseDown;
  mouseUp_ = f.mouseUp;
  scroll_ = f.scroll;
  axes_ = f.axes;
  buttons_ = f.buttons;
  screenWidth_ = f.screenWidth;
  screenHeight_ = f.screenHeight;
  withheld_ = f.withheld;
  focused_ = f.focused;
}

namespace {

// Gives the static readers a state in every case, so none of them has to test for a missing
// engine: without one they see the defaults, with nothing held and no touches.
const InputState& CurrentInput() {
  static const InputState none;
  Engine* e = Engine::Current();
  if (e == nullptr) {
    return none;
  }
  if (e->input().Withheld()) {
    // Nothing pressed or touched, on a screen of the real size (layouts still read it).
    static InputState blank;
    // Set again on each call, as the screen may change size while the input is withheld. Nothing
    // else is ever set on this state, which keeps it blank.
    blank.SetScreenSize(e->input().ScreenWidth(), e->input().ScreenHeight());
    return blank;
  }
  return e->input();
}

}  // namespace

// Reads the engine directly: the blank state of CurrentInput keeps its default focus and would
// answer true throughout a withheld spell. With no engine the app counts as focused.
bool Input::Focused() {
  const Engine* e = Engine::Current();
  return e == nullptr || e->input().Focused();
}

bool Input::GetKey(Key key) {
  return CurrentInput().GetKey(key);
}
bool Input::GetKeyDown(Key key) {
  return CurrentInput().GetKeyDown(key);
}
bool Input::GetKeyUp(Key key) {
  return CurrentInput().GetKeyUp(key);
}
int Input::TouchCount() {
  return CurrentInput().TouchCount();
}
Touch Input::GetTouch(int i) {
  const auto& touches = CurrentInput().Touches();
  // Returns a copy, which stays usable after the next BeginFrame has changed the list.
  return (i >= 0 && i < static_cast<int>(touches.size())) ? touches[static_cast<std::size_t>(i)] : Touch{};
}
glm::vec3 Input::Acceleration() {
  return CurrentInput().Acceleration();
}
glm::vec2 Input::MousePosition() {
  return CurrentInput().MousePosition();
}
bool Input::GetMouseButton(int button) {
  return CurrentInput().GetMouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
  return CurrentInput().GetMouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
  return CurrentInput().GetMouseButtonUp(button);
}
float Input::MouseScroll() {
  return CurrentInput().MouseScroll();
}
float Input::GetGamepadAxis(GamepadAxis axis) {
  return CurrentInput().GetGamepadAxis(axis);
}
bool Input::GetGamepadButton(GamepadButton button) {
  return CurrentInput().GetGamepadButton(button);
}
// The reference may be to the blank state, so fetch it anew each frame: one kept from a withheld
// spell would go on showing no input.
const InputState& Input::State() {
  return CurrentInput();
}

}  // namespace rv
