#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::race {

/// "FINAL LAP": shown for a while with a cue sound when the player's car starts the last lap (the
/// race session's lap count reaches `finalLap`), once a race.
class FinalLapCue : public Component {
  RV_COMPONENT(FinalLapCue)

 public:
  /// The banner, switched off until the last lap starts.
  Ref<GameObject> banner;
  Ref<AudioSource> audio;
  std::shared_ptr<const AudioClip> clip;
  /// The player's lap count on the last lap (counted crossings of the line; the race ends on the next);
  /// 0 takes the race's own, one less than its laps.
  int finalLap = 0;
  /// Seconds of game time the banner stays.
  float showSeconds = 2.0f;

 protected:
  void Start() override;
  void Update() override;

 private:
  bool shown_ = false;
  double shownAt_ = 0.0;
};

}  // namespace rv::race
