#pragma once

#include <SDL.h>

#include <string>

// Every SDL function the game calls, once each: the table below has a member of that name.
#define RV_SDL_FUNCTIONS(X)                                                                                 \
  X(CloseAudioDevice)                                                                                       \
  X(CreateWindow)                                                                                           \
  X(DestroyWindow)                                                                                          \
  X(GL_CreateContext)                                                                                       \
  X(GL_DeleteContext)                                                                                       \
  X(GL_GetCurrentContext)                                                                                   \
  X(GL_GetDrawableSize)                                                                                     \
  X(GL_MakeCurrent)                                                                                         \
  X(GL_ResetAttributes)                                                                                     \
  X(GL_SetAttribute)                                                                                        \
  X(GL_SetSwapInterval)                                                                                     \
  X(GL_SwapWindow)                                                                                          \
  X(GameControllerClose)                                                                                    \
  X(GameControllerGetJoystick)                                                                              \
  X(GameControllerOpen)                                                                                     \
  X(GetClipboardText)                                                                                       \
  X(GetCurrentAudioDriver)                                                                                  \
  X(GetCurrentVideoDriver)                                                                                  \
  X(GetError)                                                                                               \
  X(GetHint)                                                                                                \
  X(GetWindowSize)                                                                                          \
  X(InitSubSystem)                                                                                          \
  X(IsGameController)                                                                                       \
  X(JoystickInstanceID)                                                                                     \
  X(OpenAudioDevice)                                                                                        \
  X(OpenURL)                                                                                                \
  X(PauseAudioDevice)                                                                                       \
  X(PollEvent)                                                                                              \
  X(QuitSubSystem)                                                                                          \
  X(ResetHint)                                                                                              \
  X(SetClipboardText)                                                                                       \
  X(SetHint)                                                                                                \
  X(SetHintWithPriority)                                                                                    \
  X(SetWindowFullscreen)                                                                                    \
  X(SetWindowSize)                                                                                          \
  X(SetWindowTitle)                                                                                         \
  X(TLSCleanup)                                                                                             \
  X(WasInit)                                                                                                \
  X(free)

namespace rv {

/// SDL, opened the first time a window, a sound device, a link or the clipboard is wanted rather
/// than by the dynamic loader at exec: SDL and the fifty-odd libraries it needs (X11, Wayland,
/// PulseAudio and theirs) were half of a headless start, which never uses them. In the browser
/// build SDL is linked in and the table holds its functions from the start.
class SdlLibrary {
 public:
  /// The table, opening SDL if it is not open yet; null when it cannot be opened (`error` says why).
  static const SdlLibrary* Open(std::string* error = nullptr);
  /// The table when SDL is already in the process (opened here, or linked into the program), else
  /// null: nothing is loaded for a question whose answer without SDL is "nothing there".
  static const SdlLibrary* IfPresent();

#define RV_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
  RV_SDL_FUNCTIONS(RV_SDL_MEMBER)
#undef RV_SDL_MEMBER

 private:
  bool Fill(void* handle, std::string* error);
};

/// The table of a library that must be open by now (a window or device exists): the callers that
/// opened it checked.
inline const SdlLibrary& Sdl() {
  return *SdlLibrary::Open();
}

/// SDL's current OpenGL context on this thread; null without one, and without SDL in the process.
inline SDL_GLContext CurrentGlContext() {
  const SdlLibrary* sdl = SdlLibrary::IfPresent();
  return sdl != nullptr ? sdl->GL_GetCurrentContext() : nullptr;
}

}  // namespace rv
