#include "platform/window/Window.h"

#include <epoxy/gl.h>

#ifndef __EMSCRIPTEN__
#include <sched.h>
#endif

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/core/Input.h"
#include "platform/sdl/SdlLibrary.h"

namespace rv {

namespace {

Key KeyFromSdl(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_RETURN:
      return Key::Return;
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    case SDLK_LCTRL:
      return Key::LeftControl;
    case SDLK_RCTRL:
      return Key::RightControl;
    case SDLK_LALT:
      return Key::LeftAlt;
    case SDLK_RALT:
      return Key::RightAlt;
    default:
      break;
  }
  if (code >= SDLK_a && code <= SDLK_z) {
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  }
  if (code >= SDLK_0 && code <= SDLK_9) {
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
  }
  if (code >= SDLK_F1 && code <= SDLK_F12) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  }
  return Key::None;
}

int MouseButtonFromSdl(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

/// Forces SDL's choice of video driver for one SDL_InitSubSystem call and puts the hint back as it
/// was, so a later window in the same run picks its driver as it would have.
class VideoDriverOverride {
 public:
  explicit VideoDriverOverride(const char* driver) {
    if (const char* previous = Sdl().GetHint(SDL_HINT_VIDEODRIVER); previous != nullptr) {
      previous_ = previous;
      hadPrevious_ = true;
    }
    Sdl().SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
  }
  ~VideoDriverOverride() {
    Sdl().ResetHint(SDL_HINT_VIDEODRIVER);
    if (hadPrevious_) {
      Sdl().SetHint(SDL_HINT_VIDEODRIVER, previous_.c_str());
    }
  }
  VideoDriverOverride(const VideoDriverOverride&) = delete;
  VideoDriverOverride& operator=(const VideoDriverOverride&) = delete;

 private:
  std::string previous_;
  bool hadPrevious_ = false;
};

constexpr std::string_view kOffscreenDriver = "offscreen";

void RequestContext(int depthBits, int stencilBits) {
  Sdl().GL_ResetAttributes();
  Sdl().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  Sdl().GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  Sdl().GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  Sdl().GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Sdl().GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
  // The interface may mask with the stencil; a depth-stencil buffer costs no more than depth alone.
  Sdl().GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits);
  Sdl().GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::optional<GamepadAxis> AxisFromSdl(Uint8 axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return GamepadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return GamepadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return GamepadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return GamepadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return GamepadAxis::TriggerLeft;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return GamepadAxis::TriggerRight;
    default:
      return std::nullopt;
  }
}

std::optional<GamepadButton> ButtonFromSdl(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B:
      return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X:
      return GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y:
      return GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_START:
      return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
      return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return GamepadButton::RightShoulder;
    default:
      return std::nullopt;
  }
}

Key DpadKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Key::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Key::Right;
    default:
      return Key::None;
  }
}

// Mesa's software rasteriser starts a drawing thread per core of the machine, not per core this
// process may use: pinned to two cores of fifteen (a container's limit, a benchmark) it runs
// fifteen threads on two and loses a third of its speed to switching. Unless the player said
// otherwise, it gets as many threads as the process has cores.
void MatchRasteriserThreadsToCores() {
#ifdef __EMSCRIPTEN__
  // The browser draws with its own GPU process: there is no rasteriser of ours to set up.
#else
  if (std::getenv("LP_NUM_THREADS") != nullptr) {
    return;
  }
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof(cores), &cores) == 0 && CPU_COUNT(&cores) > 0) {
    setenv("LP_NUM_THREADS", std::to_string(CPU_COUNT(&cores)).c_str(), 0);
  }
#endif
}

}  // namespace

void Window::OpenGamepad(int deviceIndex) {
  if (gamepad_ != nullptr || !Sdl().IsGameController(deviceIndex)) {
    return;
  }
  gamepad_ = Sdl().GameControllerOpen(deviceIndex);
}

void Window::ReleaseGamepad(InputState& input) {
  for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a) {
    input.SetGamepadAxis(static_cast<GamepadAxis>(a), 0.0f);
  }
  for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b) {
    input.SetGamepadButton(static_cast<GamepadButton>(b), false);
  }
}

Window::~Window() {
  Close();
}

void Window::Close() {
  if (gamepad_ != nullptr) {
    Sdl().GameControllerClose(static_cast<SDL_GameController*>(gamepad_));
    gamepad_ = nullptr;
  }
  if (gamepadStarted_) {
    Sdl().QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    gamepadStarted_ = false;
  }
  if (context_ != nullptr) {
    Sdl().GL_MakeCurrent(window_, nullptr);
    Sdl().GL_DeleteContext(context_);
    context_ = nullptr;
  }
  if (window_ != nullptr) {
    Sdl().DestroyWindow(window_);
    window_ = nullptr;
  }
  if (videoStarted_) {
    Sdl().QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
  }
}

bool Window::DisplayAvailable() {
#ifdef __EMSCRIPTEN__
  // The page's canvas is always there.
  return true;
#else
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
#endif
}

std::string Window::Open(const Settings& settings) {
  if (IsOpen()) {
    return "the window is open already";
  }
  MatchRasteriserThreadsToCores();
  if (settings.width <= 0 || settings.height <= 0) {
    return "cannot open a window of " + std::to_string(settings.width) + "x" +
           std::to_string(settings.height);
  }
  if (std::string error; SdlLibrary::Open(&error) == nullptr) {
    return "cannot start video: " + error;
  }
  if (settings.offscreen && Sdl().WasInit(SDL_INIT_VIDEO) != 0) {
    // SDL runs one video driver at a time: while another part of the program holds video on a
    // display, an offscreen window cannot be had in this process.
    const char* current = Sdl().GetCurrentVideoDriver();
    if (current == nullptr || kOffscreenDriver != current) {
      return std::string("cannot draw offscreen: video already runs on the ") +
             (current != nullptr ? current : "unknown") + " driver";
    }
  }
  {
    std::unique_ptr<VideoDriverOverride> force;
    if (settings.offscreen) {
      force = std::make_unique<VideoDriverOverride>(kOffscreenDriver.data());
    }
    if (Sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
      return std::string("cannot start video: ") + Sdl().GetError();
    }
  }
  videoStarted_ = true;
  offscreen_ = settings.offscreen;
  fullscreen_ = settings.fullscreen && !offscreen_;
  title_ = settings.title;
  windowFlags_ = SDL_WINDOW_OPENGL;
  if (settings.resizable && !offscreen_) {
    windowFlags_ |= SDL_WINDOW_RESIZABLE;
  }
#ifdef __EMSCRIPTEN__
  // The canvas follows the page's size (set by its style sheet) at the device's pixel ratio.
  windowFlags_ |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  if (offscreen_) {
    windowFlags_ |= SDL_WINDOW_HIDDEN;
  }

  std::string why;
  // The buffers asked for first, then the least a 3D view can do with.
  for (auto [depthBits, stencilBits] : {std::pair{24, 8}, std::pair{16, 0}}) {
    RequestContext(depthBits, stencilBits);
    const Uint32 flags = windowFlags_ | (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = Sdl().CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                               settings.height, flags);
    if (window_ == nullptr) {
      why = std::string("cannot open a window: ") + Sdl().GetError();
      break;
    }
    context_ = Sdl().GL_CreateContext(window_);
    if (context_ != nullptr) {
      break;
    }
    why = std::string("cannot create an OpenGL ES 3.0 context: ") + Sdl().GetError();
    Sdl().DestroyWindow(window_);
    window_ = nullptr;
  }
  if (context_ == nullptr) {
    Close();
    return why;
  }
  if (Sdl().GL_MakeCurrent(window_, context_) != 0) {
    why = std::string("cannot make the OpenGL ES context current: ") + Sdl().GetError();
    Close();
    return why;
  }
  // The shaders are GLSL ES 3.00: a desktop or ES 2 context would fail on the first draw instead.
  if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    why = std::string("the context is not OpenGL ES 3.0 or later (") + (version != nullptr ? version : "?") +
          ")";
    Close();
    return why;
  }
  SetVsync(settings.vsync);
  if (!offscreen_) {
    // A finger is a finger: without this SDL also reports every tap as a mouse click, and a button
    // would be pressed twice.
    Sdl().SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Pads are optional: without the subsystem the keyboard and the screen still drive. A pad
    // plugged in already arrives as an "added" event on the first poll.
    gamepadStarted_ = Sdl().InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }
  return {};
}

bool Window::PollEvents(InputState& input) {
  bool open = true;
  if (sizePending_) {
    // A window made anew (offscreen resize) sends no size event of its own.
    sizePending_ = false;
    int w = 0;
    int h = 0;
    Sdl().GetWindowSize(window_, &w, &h);
    input.SetScreenSize(w, h);
  }
  SDL_Event e;
  while (Sdl().PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat == 0) {
          if (Key k = KeyFromSdl(e.key.keysym.sym); k != Key::None) {
            input.PressKey(k);
          }
        }
        break;
      case SDL_KEYUP:
        if (Key k = KeyFromSdl(e.key.keysym.sym); k != Key::None) {
          input.ReleaseKey(k);
        }
        break;
      case SDL_MOUSEMOTION: {
        int h = 0;
        Sdl().GetWindowSize(window_, nullptr, &h);
        // The engine counts pixels from the bottom-left corner, as touch positions do.
        input.SetMousePosition({static_cast<float>(e.motion.x), static_cast<float>(h - e.motion.y)});
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (int b = MouseButtonFromSdl(e.button.button); b >= 0) {
          if (e.type == SDL_MOUSEBUTTONDOWN) {
            input.PressMouse(b);
          } else {
            input.ReleaseMouse(b);
          }
        }
        break;
      case SDL_MOUSEWHEEL:
        input.AddScroll(static_cast<float>(e.wheel.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int w = 0;
        int h = 0;
        Sdl().GetWindowSize(window_, &w, &h);
        // SDL gives fractions of the window from its top-left corner; finger ids only need to stay
        // apart while the fingers are down.
        const glm::vec2 at{e.tfinger.x * static_cast<float>(w), (1.0f - e.tfinger.y) * static_cast<float>(h)};
        const int finger = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
        if (e.type == SDL_FINGERDOWN) {
          input.BeginTouch(finger, at);
        } else if (e.type == SDL_FINGERMOTION) {
          input.MoveTouch(finger, at);
        } else {
          input.EndTouch(finger);
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        OpenGamepad(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (gamepad_ != nullptr &&
            Sdl().JoystickInstanceID(Sdl().GameControllerGetJoystick(static_cast<SDL_GameController*>(gamepad_))) ==
                e.cdevice.which) {
          Sdl().GameControllerClose(static_cast<SDL_GameController*>(gamepad_));
          gamepad_ = nullptr;
          ReleaseGamepad(input);
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (auto axis = AxisFromSdl(e.caxis.axis)) {
          input.SetGamepadAxis(*axis, static_cast<float>(e.caxis.value) / 32767.0f);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (auto button = ButtonFromSdl(e.cbutton.button)) {
          input.SetGamepadButton(*button, down);
        } else if (Key k = DpadKey(e.cbutton.button); k != Key::None) {
          // The pad's cross drives like the arrow keys.
          if (down) {
            input.PressKey(k);
          } else {
            input.ReleaseKey(k);
          }
        }
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          hasFocus_ = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          input.SetFocused(hasFocus_ && shown_);
        } else if (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                   e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED) {
          // A minimised window, or a page the browser hides (its tab in the background).
          shown_ = e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED;
          input.SetFocused(hasFocus_ && shown_);
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          input.SetScreenSize(e.window.data1, e.window.data2);
        }
        break;
      default:
        break;
    }
  }
  return open;
}

void Window::SetTitle(const std::string& title) {
  title_ = title;
  if (window_ != nullptr) {
    Sdl().SetWindowTitle(window_, title.c_str());
  }
}

void Window::SwapBuffers() {
  if (window_ != nullptr && context_ != nullptr) {
    Sdl().GL_SwapWindow(window_);
  }
}

void Window::DrawableSize(int& width, int& height) const {
  width = 0;
  height = 0;
  if (window_ != nullptr) {
    Sdl().GL_GetDrawableSize(window_, &width, &height);
  }
}

bool Window::SetFullscreen(bool fullscreen) {
  if (window_ == nullptr || offscreen_) {
    return false;
  }
  if (Sdl().SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    return false;
  }
  fullscreen_ = fullscreen;
  return true;
}

bool Window::SetVsync(bool vsync) {
  if (context_ == nullptr) {
    return false;
  }
  if (offscreen_) {
    Sdl().GL_SetSwapInterval(0);
    return !vsync;
  }
  if (!vsync) {
    return Sdl().GL_SetSwapInterval(0) == 0;
  }
  // Adaptive vsync lets a late frame through at once instead of waiting a whole refresh more.
  return Sdl().GL_SetSwapInterval(-1) == 0 || Sdl().GL_SetSwapInterval(1) == 0;
}

void Window::SetSize(int width, int height) {
  if (window_ == nullptr || width <= 0 || height <= 0) {
    return;
  }
  if (!offscreen_) {
    Sdl().SetWindowSize(window_, width, height);
    return;
  }
  // The offscreen driver sizes its drawing buffer once, when the window is made, and never again:
  // a new window of the new size takes over the same context (same attributes, same config).
  SDL_Window* replacement = Sdl().CreateWindow(title_.c_str(), 0, 0, width, height, windowFlags_);
  if (replacement == nullptr) {
    return;
  }
  if (Sdl().GL_MakeCurrent(replacement, context_) != 0) {
    Sdl().DestroyWindow(replacement);
    Sdl().GL_MakeCurrent(window_, context_);
    return;
  }
  Sdl().DestroyWindow(window_);
  window_ = replacement;
  sizePending_ = true;
}

void Window::Present(float r, float g, float b) {
  if (context_ == nullptr) {
    return;
  }
  int w = 0;
  int h = 0;
  DrawableSize(w, h);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, w, h);
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SwapBuffers();
}

}  // namespace rv
