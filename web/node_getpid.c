/* The test programs run under node as processes of their own, several at once; emscripten's getpid
   answers 42 in every one of them, so the folders the tests name after their process would collide.
   Linked into the test programs only, this one answers node's process id. */
#include <emscripten.h>

/* EM_ASM_INT is a variadic macro that trips -Wpedantic in C. */
#pragma clang diagnostic ignored "-Wgnu-zero-variadic-macro-arguments"
#include <sys/types.h>
#include <unistd.h>

pid_t getpid(void) {
  return EM_ASM_INT({ return process.pid; });
}
