#pragma once

#include "platform/core/Component.h"

namespace rv::menus {

/// The exit panel's confirming button: ends the game cleanly. The menu's own panel operations never
/// quit; this sits beside them so the panel's "yes" has somewhere to go.
class ExitConfirm : public Component {
  RV_COMPONENT(ExitConfirm)

 public:
  static void DescribeOperations(Ops<ExitConfirm>& ops);

  /// Saves the preference store first, so nothing written this session waits on a later checkpoint,
  /// then asks the engine to stop after this frame.
  void OnExitYes();
};

}  // namespace rv::menus
