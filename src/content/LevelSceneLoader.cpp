/*
 * Runs a timed loading bar as a routine begun in Start, then loads the race scene. The level is
 * worked out only when the bar is full, from the session's request first and the stored number
 * second.
 */
#include "content/LevelSceneLoader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/RaceSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "progress/GameSession.h"
#include "progress/ProgressKeys.h"

namespace rv::content {

// A request whose level is out of range is passed over, and the stored number decides.
int LevelSceneLoader::RaceLevel() {
  if (const progress::RaceRequest* request = progress::GameSession::CurrentRequest();
      request != nullptr && request->level >= 1 && request->level <= progress::kLastLevel) {
    return request->level;
  }
  const int stored = progress::kLevelNumber.Get();
  return stored >= 1 && stored <= progress::kLastLevel ? stored : 1;
}

std::string LevelSceneLoader::RaceSceneName() {
  const int level = RaceLevel();
  if (progress::GameSession::CurrentRequest() == nullptr) {
    // The two differ only when the stored number was refused: 0 gives level 1 and is logged.
    if (const int stored = progress::kLevelNumber.Get(); stored != level) {
      Log::Warning("LevelNumer is " + std::to_string(stored) + ", not a level from 1 to 10; loading level 1");
    }
  }
  // Qualified, because the member of the same name hides the free function here.
  return content::RaceSceneName(level);
}

void LevelSceneLoader::Start() {
  StartRoutine(FillThenLoad(), "FillThenLoad");
}

Routine LevelSceneLoader::FillThenLoad() {
  // Real time: the screen before may have left the time scale at 0.
  const double begun = Time::UnscaledTime();
  auto show = [this](float fill) {
    if (Image* image = bar.Get()) {
      image->SetFillAmount(fill);
    }
    if (Text* label = percent.Get()) {
      label->text = std::to_string(static_cast<int>(std::floor(std::clamp(fill, 0.0f, 1.0f) * 100.0f))) + "%";
    }
  };
  // With `seconds` at 0 or less the loop is skipped and the race loads at once.
  while (Time::UnscaledTime() - begun < seconds) {
    show(static_cast<float>((Time::UnscaledTime() - begun) / std::max(0.001f, seconds)));
    co_await NextFrame{};
  }
  // The loop ends before showing a full bar, so 100% is set here.
  show(1.0f);
  LoadScene(RaceSceneName());
}

}  // namespace rv::content
