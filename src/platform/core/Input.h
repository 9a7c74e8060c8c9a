#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

enum class Key : std::uint16_t {
  None,
  Escape,
  Return,
  Space,
  Backspace,
  Tab,
  Up,
  Down,
  Left,
  Right,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

/// "Escape", "Up", "A", "Alpha1", "F12" ...
const char* KeyName(Key key);
/// Case-insensitive; also accepts "Enter", "Esc", single letters and digits. Key::None when unknown.
Key KeyFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};       ///< pixels from the bottom-left corner of the screen
  glm::vec2 deltaPosition{0.0f};  ///< movement since the last frame
  TouchPhase phase = TouchPhase::Began;
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
enum class GamepadButton { South, East, West, North, Start, Back, LeftShoulder, RightShoulder, Count };

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);
inline constexpr std::size_t kGamepadAxisCount = static_cast<std::size_t>(GamepadAxis::Count);
inline constexpr std::size_t kGamepadButtonCount = static_cast<std::size_t>(GamepadButton::Count);
inline constexpr int kMouseButtonCount = 3;

/// All a frame's readers can see of the input, as one value: what a recording keeps of a frame and
/// what a playback puts back.
struct InputFrame {
  std::array<bool, kKeyCount> held{};
  std::array<bool, kKeyCount> down{};
  std::array<bool, kKeyCount> up{};
  std::vector<Touch> touches;
  glm::vec3 acceleration{0.0f, 0.0f, -1.0f};
  glm::vec2 mousePosition{0.0f};
  std::array<bool, kMouseButtonCount> mouseHeld{};
  std::array<bool, kMouseButtonCount> mouseDown{};
  std::array<bool, kMouseButtonCount> mouseUp{};
  float scroll = 0.0f;
  std::array<float, kGamepadAxisCount> axes{};
  std::array<bool, kGamepadButtonCount> buttons{};
  int screenWidth = 1280;
  int screenHeight = 720;
  bool withheld = false;
  /// The app has the player's attention: its window has the focus and is shown (a page that is not
  /// hidden).
  bool focused = true;
};

/// The input the game sees this frame. The window (or the session script) feeds events; they take
/// effect at the start of the next frame, one change per key per frame, so that a press followed by a
/// release before the frame still shows as "went down" on one frame and "came up" on the next.
class InputState {
 public:
  // --- feeding (platform window, session script, tests) ---
  void PressKey(Key key);
  void ReleaseKey(Key key);
  /// Down on the next frame, up on the one after.
  void TapKey(Key key);
  void BeginTouch(int fingerId, glm::vec2 position);
  void MoveTouch(int fingerId, glm::vec2 position);
  void EndTouch(int fingerId);
  void SetAcceleration(glm::vec3 g) { acceleration_ = g; }
  void SetMousePosition(glm::vec2 p) { mousePosition_ = p; }
  void PressMouse(int button);
  void ReleaseMouse(int button);
  void AddScroll(float delta) { pendingScroll_ += delta; }
  void SetGamepadAxis(GamepadAxis axis, float value);
  void SetGamepadButton(GamepadButton button, bool down);
  void SetScreenSize(int width, int height);
  /// Everything released, no touches (a lost window focus, a scene-independent reset).
  void ReleaseAll();
  /// The app gained or lost the player's attention (the window's focus, the page shown or hidden).
  /// Losing it lets go of everything held. The frame's `Focused` follows at the next frame, one
  /// change a frame like a key; `DeviceFocused` is the device's now, which a playback does not change.
  void SetFocused(bool focused);
  bool DeviceFocused() const { return deviceFocused_; }
  /// While withheld, components reading through `Input` see no keys, pointer, touches, tilt or pad
  /// (only the screen size): something drawn over the game (a full-screen ad) takes the input and
  /// reads this state directly.
  void SetWithheld(bool withheld) { withheld_ = withheld; }
  bool Withheld() const { return withheld_; }

  // --- frame boundaries (engine) ---
  void BeginFrame();

  // --- recording and playback ---
  /// This frame's state as one value.
  InputFrame CaptureFrame() const;
  /// Makes this frame's state `frame`, as if the events had led to it; queued events stay queued.
  void RestoreFrame(const InputFrame& frame);

  // --- reading (components) ---
  bool GetKey(Key key) const { return held_[Index(key)]; }
  bool GetKeyDown(Key key) const { return down_[Index(key)]; }
  bool GetKeyUp(Key key) const { return up_[Index(key)]; }
  bool AnyKeyDown() const;
  const std::vector<Touch>& Touches() const { return touches_; }
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  /// The tilt sensor: gravity in g along the device's axes; (0, 0, -1) lying flat.
  glm::vec3 Acceleration() const { return acceleration_; }
  glm::vec2 MousePosition() const { return mousePosition_; }
  bool GetMouseButton(int b) const { return Valid(b) && mouseHeld_[static_cast<std::size_t>(b)]; }
  bool GetMouseButtonDown(int b) const { return Valid(b) && mouseDown_[static_cast<std::size_t>(b)]; }
  bool GetMouseButtonUp(int b) const { return Valid(b) && mouseUp_[static_cast<std::size_t>(b)]; }
  float MouseScroll() const { return scroll_; }
  float GetGamepadAxis(GamepadAxis axis) const { return axes_[static_cast<std::size_t>(axis)]; }
  bool GetGamepadButton(GamepadButton button) const { return buttons_[static_cast<std::size_t>(button)]; }
  bool Focused() const { return focused_; }
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }

 private:
  static constexpr std::size_t kKeys = kKeyCount;
  static constexpr int kMouseButtons = kMouseButtonCount;
  static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
  static bool Valid(int b) { return b >= 0 && b < kMouseButtons; }

  struct KeyEvent {
    Key key;
    bool down;
  };
  struct TouchEvent {
    enum class Kind { Begin, Move, End } kind;
    int fingerId;
    glm::vec2 position;
  };
  struct MouseEvent {
    int button;
    bool down;
  };

  std::array<bool, kKeys> held_{};
  std::array<bool, kKeys> down_{};
  std::array<bool, kKeys> up_{};
  std::deque<KeyEvent> keyEvents_;
  std::deque<TouchEvent> touchEvents_;
  std::deque<MouseEvent> mouseEvents_;
  std::vector<Touch> touches_;
  glm::vec3 acceleration_{0.0f, 0.0f, -1.0f};
  glm::vec2 mousePosition_{0.0f};
  std::array<bool, kMouseButtons> mouseHeld_{};
  std::array<bool, kMouseButtons> mouseDown_{};
  std::array<bool, kMouseButtons> mouseUp_{};
  float scroll_ = 0.0f;
  float pendingScroll_ = 0.0f;
  std::array<float, static_cast<std::size_t>(GamepadAxis::Count)> axes_{};
  std::array<bool, static_cast<std::size_t>(GamepadButton::Count)> buttons_{};
  int screenWidth_ = 1280;
  int screenHeight_ = 720;
  bool withheld_ = false;
  bool focused_ = true;
  bool deviceFocused_ = true;
  std::deque<bool> focusEvents_;
};

/// Read access for components, through the running engine (nothing while the input is withheld).
class Input {
 public:
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static int TouchCount();
  /// Touch i of this frame; a default touch when i is out of range.
  static Touch GetTouch(int i);
  static glm::vec3 Acceleration();
  static glm::vec2 MousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static float MouseScroll();
  static float GetGamepadAxis(GamepadAxis axis);
  static bool GetGamepadButton(GamepadButton button);
  /// Whether the app has the player's attention this frame (also while the input is withheld).
  static bool Focused();
  static const InputState& State();
};

}  // namespace rv
