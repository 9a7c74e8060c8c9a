/*
 * Turns a tap on a level button, or on the carousel page now showing, into a delayed load of that
 * level's race scene. Both routes meet in BeginIfOpen, which refuses a second choice or a locked
 * level before BeginLevel records the level, raises the overlays and schedules the load by
 * operation name. No page index is stored: the active flags of the page objects say which page is
 * showing. The delays run on game time, so time must be running for a scheduled scene to arrive.
 */
#include "garage/LevelSelection.h"

#include <stdexcept>
#include <string>

#include "ads/AdsManager.h"
#include "garage/LevelScreenLocks.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "progress/GameSession.h"
#include "progress/ProgressKeys.h"

namespace rv::garage {
namespace {

constexpr int kCarouselPages = 4;
constexpr float kSceneDelaySeconds = 1.0f;

// Levels below kFirstLockedLevel have no lock to consult. From there on only a stored 1 opens a
// level, so an absent key, which reads 0, keeps it shut.
bool LevelOpen(int level) {
  return level < progress::kFirstLockedLevel || progress::LevelUnlockedKey(level).Get() == 1;
}

// The overlays are only pictures: a screen that lacks one still starts the race.
void Show(const Ref<GameObject>& field, const char* what) {
  if (GameObject* object = field.Get()) {
    object->SetActive(true);
  } else {
    Log::Error(std::string("PreferenceManager has no ") + what + " to show");
  }
}

// The operation that loads level `level`'s race scene, run by the delayed call.
std::string DelayedLoad(int level) {
  // Registration and scheduling both build the name here, so they cannot drift apart: level 3
  // gives "OnLevel3Click" in both places.
  return "OnLevel" + std::to_string(level) + "Click";
}

}  // namespace

void LevelSelection::DescribeOperations(Ops<LevelSelection>& ops) {
  // The level buttons' names and their delayed scene loads, one pair per level: the scene wiring and
  // the delayed calls name them.
  for (int level = 1; level <= progress::kLastLevel; ++level) {
    ops.Add("Level" + std::to_string(level) + "OnClick", &LevelSelection::LevelButton, level);
  }
  ops.Add("OnNextClick", &LevelSelection::OnNextClick);
  ops.Add("OnPreviousClick", &LevelSelection::OnPreviousClick);
  ops.Add("OnLevelsSelect", &LevelSelection::OnLevelsSelect);
  ops.Add("OnBackGarage", &LevelSelection::OnBackGarage);
  for (int level = 1; level <= progress::kLastLevel; ++level) {
    ops.Add(DelayedLoad(level), &LevelSelection::LoadLevel, level);
  }
  ops.Add("CallGarage", &LevelSelection::CallGarage);
}

void LevelSelection::Start() {
  // The completion screen leaves game time stopped, and the scene loads below wait on game time.
  Time::SetTimeScale(1.0f);
  if (ads::AdsManager::instance != nullptr) {
    ads::AdsManager::instance->ShowSmallBanner();
  }
}

void LevelSelection::LevelButton(int level) {
  Time::SetTimeScale(1.0f);
  BeginIfOpen(level);
}

bool LevelSelection::BeginIfOpen(int level) {
  // Tested before the lock, so once a level is on its way a further tap neither replaces it nor
  // brings up a notice.
  if (Chosen()) {
    return false;
  }
  if (!LevelOpen(level)) {
    TellLocked(level);
    return false;
  }
  BeginLevel(level);
  return true;
}

bool LevelSelection::Chosen() const {
  // The panel shows from the moment a level is chosen here or on the launcher.
  const GameObject* panel = LevelPanel.Get();
  return panel != nullptr && panel->ActiveInHierarchy();
}

void LevelSelection::TellLocked(int level) {
  if (NoticeLine* line = notice.Get()) {
    line->Show(LevelScreenLocks::LockedNotice(level));
  }
}

void LevelSelection::BeginLevel(int level) {
  progress::kLevelNumber.Set(level);
  progress::GameSession::RequestLevel(level);
  Show(LevelPanel, "LevelPanel");
  Show(Loading, "Loading overlay");
  Invoke(DelayedLoad(level), kSceneDelaySeconds);
}

void LevelSelection::LoadLevel(int level) {
  LoadScene("Gameplay" + std::to_string(level));
}

int LevelSelection::FirstActivePage(bool forward) const {
  if (LevelsMain.size() < static_cast<std::size_t>(kCarouselPages)) {
    throw std::runtime_error("PreferenceManager needs four LevelsMain pages");
  }
  // Every entry is checked, even past the first four, because ShowPage dereferences them all
  // without a test of its own.
  for (const Ref<GameObject>& page : LevelsMain) {
    if (page.Get() == nullptr) {
      throw std::runtime_error("PreferenceManager has an empty LevelsMain entry");
    }
  }
  for (int step = 0; step < kCarouselPages; ++step) {
    // Walking backward, steps 0 to 3 visit pages 3, 2, 1, 0. The direction changes the answer only
    // when several pages are active at once.
    const int page = forward ? step : kCarouselPages - 1 - step;
    if (LevelsMain[static_cast<std::size_t>(page)].Get()->ActiveSelf()) {
      return page;
    }
  }
  return -1;
}

void LevelSelection::ShowPage(int page) {
  for (const Ref<GameObject>& entry : LevelsMain) {
    entry.Get()->SetActive(false);
  }
  LevelsMain[static_cast<std::size_t>(page)].Get()->SetActive(true);
}

void LevelSelection::OnNextClick() {
  const int page = FirstActivePage(true);
  if (page >= 0) {
    // Wraps from the last page to the first: page 3 gives (3 + 1) % 4 = 0.
    ShowPage((page + 1) % kCarouselPages);
  }
}

void LevelSelection::OnPreviousClick() {
  const int page = FirstActivePage(false);
  if (page >= 0) {
    // The page count is added first because -1 % 4 is -1 in C++: page 0 gives (0 + 4 - 1) % 4 = 3.
    ShowPage((page + kCarouselPages - 1) % kCarouselPages);
  }
}

void LevelSelection::OnLevelsSelect() {
  Time::SetTimeScale(1.0f);
  const int page = FirstActivePage(true);
  if (page < 0) {
    return;
  }
  // Page 0 stands for level 1. The ad depends on the level having started, so a locked page or a
  // repeated press shows none.
  if (BeginIfOpen(page + 1) && ads::AdsManager::instance != nullptr) {
    ads::AdsManager::instance->ShowInterstitialAd();
  }
}

void LevelSelection::OnBackGarage() {
  Show(Loading, "Loading overlay");
  Invoke("CallGarage", kSceneDelaySeconds);
}

void LevelSelection::CallGarage() {
  LoadScene("CarSelection");
}

}  // namespace rv::garage
