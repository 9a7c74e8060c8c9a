#pragma once

#include <epoxy/gl.h>

#include <string>

namespace rv {

/// Compiling and linking GLSL ES 3.00 programs, for every renderer.
class ShaderProgram {
 public:
  /// A linked program of the two sources; 0 and why (in `error`, naming `what`) when either does
  /// not compile or they do not link.
  static GLuint Build(const char* vertexSource, const char* fragmentSource, const char* what,
                      std::string* error);
};

}  // namespace rv
