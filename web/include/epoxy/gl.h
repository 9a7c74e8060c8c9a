#pragma once
// The browser build's stand-in for libepoxy: WebGL 2 is OpenGL ES 3.0, and emscripten declares its
// functions directly, so there is nothing to load. The two queries answer what a WebGL 2 context is.
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() {
  return false;
}
inline int epoxy_gl_version() {
  return 30;
}
