#include "platform/window/Window.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/core/Input.h"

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

}  // namespace

Window::~Window() {
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
  }
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

bool Window::DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::string Window::Open(const Settings& settings) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return std::string("cannot start video: ") + SDL_GetError();
  }
  videoStarted_ = true;
  Uint32 flags = SDL_WINDOW_RESIZABLE | (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings.width, settings.height, flags);
  if (window_ == nullptr) {
    return std::string("cannot open a window: ") + SDL_GetError();
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) {
    // Without vsync or acceleration (a software display) the frame is still shown.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) {
    return std::string("cannot draw into the window: ") + SDL_GetError();
  }
  return {};
}

bool Window::PollEvents(InputState& input) {
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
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
        SDL_GetWindowSize(window_, nullptr, &h);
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
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          input.ReleaseAll();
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
  if (window_ != nullptr) {
    SDL_SetWindowTitle(window_, title.c_str());
  }
}

void Window::Present(float r, float g, float b) {
  if (renderer_ == nullptr) {
    return;
  }
  auto channel = [](float v) {
    return static_cast<Uint8>(v <= 0.0f ? 0 : v >= 1.0f ? 255 : v * 255.0f + 0.5f);
  };
  SDL_SetRenderDrawColor(renderer_, channel(r), channel(g), channel(b), 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

}  // namespace rv
