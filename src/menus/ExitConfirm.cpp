/*
 * Ends the game on a button press. The save comes before the engine lookup, so it happens even
 * when there is no engine to quit.
 */
#include "menus/ExitConfirm.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"

namespace rv::menus {

void ExitConfirm::DescribeOperations(Ops<ExitConfirm>& ops) {
  ops.Add("OnExitYes", &ExitConfirm::OnExitYes);
}

void ExitConfirm::OnExitYes() {
  PlayerPrefs::Save();
  if (Engine* engine = Engine::Current()) {
    engine->Quit();
  } else {
    Log::Error("ExitConfirm found no running engine to quit");
  }
}

}  // namespace rv::menus
