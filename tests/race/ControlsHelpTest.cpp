// The pause card's key help names the keys bound now, not the game's own.
#include <gtest/gtest.h>

#include "progress/ControlBindings.h"
#include "race/ControlsHelp.h"

namespace rv::race {
namespace {

using progress::ControlBindings;
using progress::DriverAction;

// The expected text fixes the order of actions and line breaks as well as the key names. An
// action's keys are joined by a slash in the order they are bound, and Alpha1 reads as "1".
TEST(ControlsHelpTest, TheHelpNamesEveryBoundKeyAndLeavesOutAnActionWithNone) {
  ControlBindings rebound = ControlBindings::Defaults();
  rebound[DriverAction::SteerLeft] = {{Key::J}, {}};
  rebound[DriverAction::Brake] = {{Key::LeftShift, Key::Alpha1}, {}};
  // No key at all: "CAMERA C" disappears with its gap, and PAUSE moves to the start of the last
  // line.
  rebound[DriverAction::Camera] = {};
  const struct {
    const char* name;
    ControlBindings bindings;
    const char* help;
  } cases[] = {
      {"the game's own keys", ControlBindings::Defaults(),
       "STEER LEFT/A RIGHT/D\nTHROTTLE UP/W   REVERSE DOWN/S\nBRAKE SPACE   RESCUE R\nCAMERA C   PAUSE "
       "ESCAPE"},
      {"rebound", rebound,
       "STEER J RIGHT/D\nTHROTTLE UP/W   REVERSE DOWN/S\nBRAKE LEFTSHIFT/1   RESCUE R\nPAUSE ESCAPE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ControlsHelp::Describe(c.bindings), c.help);
  }
}

}  // namespace
}  // namespace rv::race
