#pragma once

#include <string>

namespace rv {

/// Opens a web page in the player's browser through SDL (never through a shell). Only https
/// addresses are opened; anything else is refused and logged.
class LinkOpener {
 public:
  /// False when refused or when the system could not open it.
  static bool Open(const std::string& url);
  /// The last address asked for (opened or refused), for scripts and tests.
  static const std::string& LastRequested();
};

}  // namespace rv
