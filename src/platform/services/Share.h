#pragma once

#include <string>

#include "platform/core/Event.h"

namespace rv {

/// The phone's share sheet on the desktop: the text goes to the clipboard, and `shared` tells the
/// interface so it can confirm on screen.
class Share {
 public:
  /// Puts `text` on the clipboard; false (logged) when there is none (headless runs keep it in
  /// LastShared() all the same).
  static bool Text(const std::string& text);
  /// What was shared last in this run.
  static const std::string& LastShared();
  /// Told with the text after every share, whether or not a clipboard took it.
  static Event<const std::string&>& Shared();
};

}  // namespace rv
