/*
 * Builds a GL program from two sources on the current context, compiling each stage before linking
 * the pair. Each failure path deletes the GL objects made so far and returns 0, so the caller owns
 * a program only on success.
 */
#include "platform/render/ShaderProgram.h"

#include <algorithm>

namespace rv {

namespace {

GLuint CompileShader(GLenum type, const char* source, const char* what, std::string* error) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) {
    return shader;
  }
  if (error != nullptr) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null and is 0 without a log, so one byte is the
    // least needed.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &written, log.data());
    // `written` leaves out the null: a length of 6 gives 5 characters.
    log.resize(static_cast<std::size_t>(std::max(written, 0)));
    *error = std::string("the ") + what + " shader does not compile: " + log;
  }
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GLuint ShaderProgram::Build(const char* vertexSource, const char* fragmentSource, const char* what,
                            std::string* error) {
  // With `what` as "sky", an error reads "the sky vertex shader does not compile".
  const std::string vertexName = std::string(what) + " vertex";
  const std::string fragmentName = std::string(what) + " fragment";
  GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, vertexName.c_str(), error);
  if (vertex == 0) {
    return 0;
  }
  GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, fragmentName.c_str(), error);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them once the program goes, on
  // either path below.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) {
    return program;
  }
  if (error != nullptr) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    GLsizei written = 0;
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), &written, log.data());
    // Drops the terminator, as for the compile log.
    log.resize(static_cast<std::size_t>(std::max(written, 0)));
    *error = std::string("the ") + what + " shaders do not link: " + log;
  }
  glDeleteProgram(program);
  return 0;
}

}  // namespace rv
