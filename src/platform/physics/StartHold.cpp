#include "platform/physics/StartHold.h"

namespace rv {
namespace {

// Enabled holds; the engine tells OnDisable to every enabled component it destroys, so this returns
// to zero with the scene.
int g_activeHolds = 0;

}  // namespace

bool StartHold::Holding() {
  return g_activeHolds > 0;
}

void StartHold::OnEnable() {
  ++g_activeHolds;
}

void StartHold::OnDisable() {
  if (g_activeHolds > 0) {
    --g_activeHolds;
  }
}

}  // namespace rv
