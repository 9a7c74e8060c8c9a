#include "ads/InitializeOnlineServices.h"

#include "platform/services/OnlineServices.h"

namespace rv::ads {

void InitializeOnlineServices::Start() {
  // Nothing of the game waits for the core, and a core that did not start changes nothing it does,
  // so the answer is not awaited and a failure is dropped; the core logs its own outcome.
  OnlineServices::InitializeAsync(OnlineServices::Options{environment});
}

}  // namespace rv::ads
