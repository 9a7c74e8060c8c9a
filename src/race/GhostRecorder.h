#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "race/Ghost.h"

namespace rv::race {

/// Keeps the player's laps as they are driven and writes a lap that beats the track's best (or the
/// first one) as the track's ghost, `directory` empty: nothing is written.
class GhostRecorder : public Component {
  RV_COMPONENT(GhostRecorder)

 public:
  std::string directory;
  int level = 0;
  int car = 1;
  /// The lap time to beat; 0 when the track has no ghost yet.
  float bestSeconds = 0.0f;
  /// No lap quicker than this is kept (the track at the top speed of the fastest car): one that is
  /// was not driven (a reset, a glitch) and would stand as the best lap for ever.
  float shortestSeconds = 0.0f;
  /// The player's racing car.
  Ref<GameObject> player;

 protected:
  void LateUpdate() override;

 private:
  GhostLap current_;
  int seenLap_ = 0;
  double lapStartedAt_ = 0.0;
  double nextSample_ = 0.0;
};

}  // namespace rv::race
