#include "race/CompleteDetail.h"

#include <stdexcept>
#include <string>

#include "ads/AdsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"
#include "race/RaceClock.h"
#include "race/RaceRecorder.h"

namespace rv::race {

void CompleteDetail::DescribeOperations(Ops<CompleteDetail>& ops) {
  ops.Add("UnlockLevels", &CompleteDetail::UnlockLevels);
  ops.Add("OnHomeClick", &CompleteDetail::OnHomeClick);
  ops.Add("OnNextClick", &CompleteDetail::OnNextClick);
  ops.Add("OnRetryClick", &CompleteDetail::OnRetryClick);
  ops.Add("OnWatchReplayClick", &CompleteDetail::OnWatchReplayClick);
}

void CompleteDetail::DescribeRequired(Required<CompleteDetail>& required) {
  required.Add("timesLabels", &CompleteDetail::timesLabels);
}

void CompleteDetail::OnWatchReplayClick() {
  const std::string& path = RaceRecorder::LastSaved();
  if (path.empty()) {
    return;
  }
  Log::Info("Watch replay: " + path);
  RaceRecorder::RequestWatch(path);
}

void CompleteDetail::Start() {
  if (GameObject* watch = WatchReplay.Get()) {
    watch->SetActive(!RaceRecorder::LastSaved().empty());
  }
  // Told only when this win is what opened the next level, not when it was open already.
  const int next = progress::kLevelNumber.Get(0) + 1;
  const bool nextLevel = next > 1 && next <= maxLevels;
  const bool wasLocked = nextLevel && progress::LevelUnlockedKey(next).Get(0) != 1;
  UnlockLevels();
  if (Text* notice = UnlockNotice.Get()) {
    const bool opened = wasLocked && progress::LevelUnlockedKey(next).Get(0) == 1;
    notice->text = opened ? "LEVEL " + std::to_string(next) + " UNLOCKED" : "";
    notice->gameObject().SetActive(opened);
  }
  for (int level = progress::kFirstLockedLevel; level <= progress::kLastLevel; ++level) {
    const progress::IntKey tag = progress::DisplayLevelUnlockedTagKey(level);
    if (tag.Exists()) {
      Log::Info("Has key: " + tag.Name());
    } else {
      tag.Set(1);
    }
  }
  if (ads::AdsManager::instance != nullptr) {
    ads::AdsManager::instance->ShowInterstitialAd();
    // The interstitial can tear the orchestrator down; ask again before the banner.
    if (ads::AdsManager::instance != nullptr) {
      ads::AdsManager::instance->ShowLargeBanner();
    }
  }
}

void CompleteDetail::Update() {
  Text* label = timesLabels.empty() ? nullptr : timesLabels.front().Get();
  if (label == nullptr) {
    throw std::runtime_error("CompleteDetail has no time label");
  }
  // The race scene is gone by now; the clock leaves a copy of itself registered for this screen.
  const RaceClock* clock = RaceClock::Instance;
  if (clock == nullptr) {
    throw std::runtime_error("CompleteDetail has no race clock to read the race time from");
  }
  label->text = RaceClock::setTimeFormatforDisplay(clock->RacerTime[0]);
}

void CompleteDetail::UnlockLevels() {
  const int level = progress::kLevelNumber.Get(0);
  const int place = progress::kPlayerPosition.Get(0);
  if (place == 0 && level >= 1 && level < maxLevels) {
    progress::LevelUnlockedKey(level + 1).Set(1);
  }
}

void CompleteDetail::Leave(const char* scene) {
  LoadScene(scene);
  if (ads::AdsManager::instance != nullptr) {
    ads::AdsManager::instance->HideLargeBanner();
  }
}

void CompleteDetail::OnHomeClick() {
  Leave("Menu");
}

void CompleteDetail::OnNextClick() {
  Leave("Level");
}

void CompleteDetail::OnRetryClick() {
  Leave("loadingScene");
}

void CompleteDetail::OnDestroy() {
  // Once a level is open its tag has done its job; it never goes back to 1.
  for (int level = progress::kFirstLockedLevel; level <= progress::kLastLevel; ++level) {
    const progress::IntKey tag = progress::DisplayLevelUnlockedTagKey(level);
    if (tag.Get(0) == 1 && progress::LevelUnlockedKey(level).Get(0) == 1) {
      tag.Set(0);
    }
  }
}

}  // namespace rv::race
