#include "race/CompleteDetail.h"

#include <stdexcept>
#include <string>

#include "ads/AdsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/GameSession.h"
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
  // The screen goes while the race plays back; the player comes back to it afterwards.
  if (ads::AdsManager::instance != nullptr) {
    ads::AdsManager::instance->HideLargeBanner();
  }
}

void CompleteDetail::Start() {
  if (GameObject* watch = WatchReplay.Get()) {
    watch->SetActive(!RaceRecorder::LastSaved().empty());
  }
  // The race's end has written its unlock already; a screen opened without a race does it here, from
  // the saved level and place. Told only when this win is what opened the next level.
  int opened = 0;
  if (const progress::RaceResult* result = progress::GameSession::CurrentResult()) {
    opened = result->unlockedLevel;
  } else {
    const int next = progress::kLevelNumber.Get(0) + 1;
    const bool wasLocked = next > 1 && next <= maxLevels && progress::LevelUnlockedKey(next).Get(0) != 1;
    UnlockLevels();
    opened = wasLocked && progress::LevelUnlockedKey(next).Get(0) == 1 ? next : 0;
  }
  if (Text* notice = UnlockNotice.Get()) {
    notice->text = opened > 0 ? "LEVEL " + std::to_string(opened) + " UNLOCKED" : "";
    notice->gameObject().SetActive(opened > 0);
    RectTransform* below = BelowUnlockNotice.Get();
    const RectTransform* room = notice->gameObject().GetComponent<RectTransform>();
    if (opened == 0 && below != nullptr && room != nullptr && !closedUp_) {
      below->anchoredPosition.y += room->sizeDelta.y;
      closedUp_ = true;
    }
  }
  for (int level = progress::kFirstLockedLevel; level <= progress::kLastLevel; ++level) {
    const progress::IntKey tag = progress::DisplayLevelUnlockedTagKey(level);
    if (tag.Exists()) {
      Log::Info("Has key: " + tag.Name());
    } else {
      tag.Set(1);
    }
  }
  // Back from watching the race again, the screen is the one already seen: its banner, no new
  // interstitial.
  const bool seen = RaceRecorder::TakeBackFromWatch();
  if (ads::AdsManager::instance != nullptr && !seen) {
    ads::AdsManager::instance->ShowInterstitialAd();
  }
  // The interstitial can tear the orchestrator down; ask again before the banner.
  if (ads::AdsManager::instance != nullptr) {
    ads::AdsManager::instance->ShowLargeBanner();
  }
}

void CompleteDetail::Update() {
  Text* label = timesLabels.empty() ? nullptr : timesLabels.front().Get();
  if (label == nullptr) {
    throw std::runtime_error("CompleteDetail has no time label");
  }
  const progress::RaceResult* result = progress::GameSession::CurrentResult();
  if (result == nullptr && !toldNoResult_) {
    // A screen opened without a race (a script, a test) has no time to show.
    Log::Warning("CompleteDetail: no race has finished in this run; the race time shows 00:00:00");
    toldNoResult_ = true;
  }
  label->text = RaceClock::setTimeFormatforDisplay(result != nullptr ? result->Player().time : 0.0f);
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
  // After a race, the next level when it is open: raced with the same car and laps, through the level
  // loading screen. Otherwise (the last level, a lost race, no race) the level selection.
  const progress::RaceResult* result = progress::GameSession::CurrentResult();
  progress::GameSession* session = progress::GameSession::Current();
  const int next = result != nullptr ? result->level + 1 : 0;
  if (session != nullptr && result != nullptr && result->level >= 1 && next <= maxLevels &&
      progress::LevelUnlockedKey(next).Get(0) == 1) {
    progress::RaceRequest request = session->Request().value_or(progress::RaceRequest{});
    request.level = next;
    request.garagePosition = result->garagePosition;
    session->RequestRace(request);
    progress::kLevelNumber.Set(next);
    Leave("loadingScene");
    return;
  }
  Leave("Level");
}

void CompleteDetail::OnRetryClick() {
  // The race asked for stays asked for: the loading screen races it again.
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
