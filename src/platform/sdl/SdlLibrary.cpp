/*
 * Finds SDL's functions at run time and hands out one shared table of pointers to them. Open loads
 * the library on first need and has Fill look up each listed name; IfPresent goes on to Open only
 * when SDL is already in the process. Both work on a single state under one lock.
 */
#include "platform/sdl/SdlLibrary.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <mutex>

namespace rv {

namespace {

#ifndef __EMSCRIPTEN__
// The name Debian's runtime package installs (libsdl2-2.0-0), the one a program linked with
// -lSDL2 would ask the loader for.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";
#endif

// Once `open` is set the table is not written again, so callers can read it without the lock. A
// non-empty `error` marks a failed attempt, which is not repeated.
struct Loaded {
  std::mutex lock;
  SdlLibrary table;
  bool open = false;
  std::string error;
};

Loaded& State() {
  static Loaded state;
  return state;
}

}  // namespace

bool SdlLibrary::Fill(void* handle, std::string* error) {
#ifdef __EMSCRIPTEN__
  (void)handle;
  (void)error;
#define RV_SDL_LINKED(name) name = &::SDL_##name;
  RV_SDL_FUNCTIONS(RV_SDL_LINKED)
#undef RV_SDL_LINKED
  return true;
#else
  bool complete = true;
  // dlsym hands back a data pointer; POSIX promises it converts to the function's type.
#define RV_SDL_LOOKUP(name)                                                        \
  name = reinterpret_cast<decltype(name)>(dlsym(handle, "SDL_" #name));            \
  if (name == nullptr && complete) {                                               \
    complete = false;                                                              \
    if (error != nullptr) {                                                        \
      *error = std::string(kLibraryName) + " has no SDL_" #name;                   \
    }                                                                              \
  }
  // One list makes both the members and these lookups: PollEvent is filled from "SDL_PollEvent".
  // The lookups go on after a miss, but `error` keeps the first missing name.
  RV_SDL_FUNCTIONS(RV_SDL_LOOKUP)
#undef RV_SDL_LOOKUP
  return complete;
#endif
}

const SdlLibrary* SdlLibrary::Open(std::string* error) {
  Loaded& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (!state.open && state.error.empty()) {
#ifdef __EMSCRIPTEN__
    state.open = state.table.Fill(nullptr, &state.error);
#else
    // The handle is not closed after a successful fill, so the pointers stay valid.
    void* handle = dlopen(kLibraryName, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
      // dlerror may return null, which a std::string must not be built from.
      const char* why = dlerror();
      state.error = std::string("cannot load ") + kLibraryName + ": " + (why != nullptr ? why : "not found");
    } else {
      state.open = state.table.Fill(handle, &state.error);
    }
#endif
  }
  if (!state.open) {
    if (error != nullptr) {
      *error = state.error;
    }
    return nullptr;
  }
  return &state.table;
}

const SdlLibrary* SdlLibrary::IfPresent() {
#ifndef __EMSCRIPTEN__
  {
    Loaded& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!state.open) {
      // RTLD_NOLOAD yields a handle only if the library is already loaded.
      void* present = dlopen(kLibraryName, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
      if (present == nullptr) {
        return nullptr;
      }
      dlclose(present);  // Open takes its own reference
    }
  }
#endif
  // The block above has released the lock by now; Open takes the same non-recursive mutex and
  // would deadlock inside it.
  return Open();
}

}  // namespace rv
