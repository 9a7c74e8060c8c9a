#pragma once

#include <functional>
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

  /// Whether `url` would be opened: "https://", a host of letters, digits, dots and dashes with an
  /// optional port, and no spaces, control characters or non-ASCII bytes anywhere.
  static bool IsAcceptable(const std::string& url);

  /// Takes the place of the system's browser for accepted addresses (headless runs and tests, which
  /// must not start a browser); an empty handler goes back to the system. Its result is Open's.
  using Handler = std::function<bool(const std::string& url)>;
  static void SetHandler(Handler handler);
};

}  // namespace rv
