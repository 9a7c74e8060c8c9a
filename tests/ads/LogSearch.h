#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace rv::ads::test {

/// The captured lines that start with `prefix`, of `level` when one is given.
inline std::vector<std::string> LinesStartingWith(const LogCapture& log, std::string_view prefix,
                                                  std::optional<LogLevel> level = std::nullopt) {
  std::vector<std::string> found;
  for (const LogLine& line : log.Lines()) {
    if (line.text.starts_with(prefix) && (!level || line.level == *level)) {
      found.push_back(line.text);
    }
  }
  return found;
}

/// How many captured lines (any level) are exactly `text`.
inline int CountOf(const LogCapture& log, std::string_view text) {
  int n = 0;
  for (const LogLine& line : log.Lines()) {
    n += line.text == text ? 1 : 0;
  }
  return n;
}

}  // namespace rv::ads::test
