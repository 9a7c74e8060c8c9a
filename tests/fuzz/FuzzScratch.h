#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Log.h"

namespace rv::fuzz {

// A folder of this fuzzing process's own for the parsers that read a file by its name.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string pattern = "/tmp/rv-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    return std::string(made != nullptr ? made : "/tmp");
  }();
  return dir;
}

// `data` written whole as `name` in the scratch folder; its path.
inline std::string WriteScratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = ScratchDir() + "/" + name;
  unlink(path.c_str());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    for (std::size_t at = 0; at < size;) {
      const ssize_t n = write(fd, data + at, size - at);
      if (n <= 0) {
        break;
      }
      at += static_cast<std::size_t>(n);
    }
    close(fd);
  }
  return path;
}

// The log says what each parser refused; a fuzzer's millions of runs need none of it on stderr.
inline void Quiet() {
  static const bool once = [] {
    Log::SetStderr(false);
    return true;
  }();
  (void)once;
}

}  // namespace rv::fuzz
