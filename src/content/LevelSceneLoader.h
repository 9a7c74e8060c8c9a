#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace rv::content {

/// The "loadingScene" screen's content: fills a loading bar over a short real-time wait, then opens
/// the race asked for (the game session's race request), or, with none, the race of the level stored
/// under "LevelNumer" (level 1 when the stored value is not a level).
class LevelSceneLoader : public Component {
  RV_COMPONENT(LevelSceneLoader)

 public:
  Ref<Image> bar;
  /// Shows how full the bar is, "0%" to "100%".
  Ref<Text> percent;
  /// Seconds of real time the bar takes to fill.
  float seconds = 1.5f;

  /// The level of the race asked for; with no request, the level stored under "LevelNumer" when it is
  /// one from 1 to 10, else 1: the race this screen opens and the level it shows.
  static int RaceLevel();
  /// "Gameplay1" to "Gameplay10" for that level; a stored value that is no level is logged.
  static std::string RaceSceneName();

 protected:
  void Start() override;

 private:
  Routine FillThenLoad();
};

}  // namespace rv::content
