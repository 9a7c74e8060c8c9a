/*
 * Takes a level choice from a direct button or from a four-page carousel and turns it into a
 * delayed scene load. Both routes refuse a press once a level is chosen, then refuse a locked
 * level, and only then reach BeginLevel. That records the level, raises the overlays and schedules
 * an operation by name, so the names registered in DescribeOperations must match the ones built
 * there. The carousel keeps no page index of its own: the active page object is the state, and the
 * arrows read it afresh at each press.
 */
#include "garage/PreferenceManager.h"

#include <stdexcept>
#include <string>

#include "ads/AdsManager.h"
#include "garage/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "progress/ProgressKeys.h"

namespace rv::garage {
namespace {

// Pages 0 to 3 stand for levels 1 to 4; this is also the modulus that makes the arrows wrap.
constexpr int kCarouselPages = 4;
constexpr float kSceneDelaySeconds = 1.0f;

// Levels below the first locked one never consult the store. From there on only a stored 1 counts
// as open, so 0 or any other value keeps the level shut.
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

}  // namespace

// The names are looked up as text: BeginLevel builds "OnLevel" + number + "Click" and OnBackGarage
// asks for "CallGarage". Renaming an entry here means changing those strings too.
void PreferenceManager::DescribeOperations(Ops<PreferenceManager>& ops) {
  ops.Add("Level1OnClick", &PreferenceManager::Level1OnClick);
  ops.Add("Level2OnClick", &PreferenceManager::Level2OnClick);
  ops.Add("Level3OnClick", &PreferenceManager::Level3OnClick);
  ops.Add("Level4OnClick", &PreferenceManager::Level4OnClick);
  ops.Add("Level5OnClick", &PreferenceManager::Level5OnClick);
  ops.Add("Level6OnClick", &PreferenceManager::Level6OnClick);
  ops.Add("Level7OnClick", &PreferenceManager::Level7OnClick);
  ops.Add("Level8OnClick", &PreferenceManager::Level8OnClick);
  ops.Add("Level9OnClick", &PreferenceManager::Level9OnClick);
  ops.Add("Level10OnClick", &PreferenceManager::Level10OnClick);
  ops.Add("OnNextClick", &PreferenceManager::OnNextClick);
  ops.Add("OnPreviousClick", &PreferenceManager::OnPreviousClick);
  ops.Add("OnLevelsSelect", &PreferenceManager::OnLevelsSelect);
  ops.Add("OnBackGarage", &PreferenceManager::OnBackGarage);
  ops.Add("OnLevel1Click", &PreferenceManager::OnLevel1Click);
  ops.Add("OnLevel2Click", &PreferenceManager::OnLevel2Click);
  ops.Add("OnLevel3Click", &PreferenceManager::OnLevel3Click);
  ops.Add("OnLevel4Click", &PreferenceManager::OnLevel4Click);
  ops.Add("OnLevel5Click", &PreferenceManager::OnLevel5Click);
  ops.Add("OnLevel6Click", &PreferenceManager::OnLevel6Click);
  ops.Add("OnLevel7Click", &PreferenceManager::OnLevel7Click);
  ops.Add("OnLevel8Click", &PreferenceManager::OnLevel8Click);
  ops.Add("OnLevel9Click", &PreferenceManager::OnLevel9Click);
  ops.Add("OnLevel10Click", &PreferenceManager::OnLevel10Click);
  ops.Add("CallGarage", &PreferenceManager::CallGarage);
}

void PreferenceManager::Start() {
  // The completion screen leaves game time stopped, and the scene loads below wait on game time.
  Time::SetTimeScale(1.0f);
  // The screen also works without an ads manager; it then simply has no banner.
  if (ads::AdsManager::instance != nullptr) {
    ads::AdsManager::instance->ShowSmallBanner();
  }
}

// The chosen test comes before the lock test, so a press made while a scene is on its way does not
// even raise the locked notice.
void PreferenceManager::LevelButton(int level) {
  Time::SetTimeScale(1.0f);
  if (Chosen()) {
    return;
  }
  if (!LevelOpen(level)) {
    TellLocked(level);
    return;
  }
  BeginLevel(level);
}

// The panel doubles as the flag, so no separate member has to be kept in step with it. A missing
// panel reads as not chosen.
bool PreferenceManager::Chosen() const {
  // The panel shows from the moment a level is chosen here or on the launcher.
  const GameObject* panel = LevelPanel.Get();
  return panel != nullptr && panel->ActiveInHierarchy();
}

void PreferenceManager::TellLocked(int level) {
  if (NoticeLine* line = notice.Get()) {
    line->Show(LevelManager::LockedNotice(level));
  }
}

// The number is stored before the wait begins, so it is in place when the scene loads. Level 7,
// for example, stores 7 and runs "OnLevel7Click" one second later, which loads "Gameplay7".
void PreferenceManager::BeginLevel(int level) {
  progress::kLevelNumber.Set(level);
  Show(LevelPanel, "LevelPanel");
  Show(Loading, "Loading overlay");
  Invoke("OnLevel" + std::to_string(level) + "Click", kSceneDelaySeconds);
}

// The ten button operations take no argument, so each one supplies its own level number to the
// shared path.
void PreferenceManager::Level1OnClick() {
  LevelButton(1);
}
void PreferenceManager::Level2OnClick() {
  LevelButton(2);
}
void PreferenceManager::Level3OnClick() {
  LevelButton(3);
}
void PreferenceManager::Level4OnClick() {
  LevelButton(4);
}
void PreferenceManager::Level5OnClick() {
  LevelButton(5);
}
void PreferenceManager::Level6OnClick() {
  LevelButton(6);
}
void PreferenceManager::Level7OnClick() {
  LevelButton(7);
}
void PreferenceManager::Level8OnClick() {
  LevelButton(8);
}
void PreferenceManager::Level9OnClick() {
  LevelButton(9);
}
void PreferenceManager::Level10OnClick() {
  LevelButton(10);
}

// These ten run from the delayed call and load at once, with no lock check of their own;
// LevelButton or OnLevelsSelect has made that check already.
void PreferenceManager::OnLevel1Click() {
  LoadScene("Gameplay1");
}
void PreferenceManager::OnLevel2Click() {
  LoadScene("Gameplay2");
}
void PreferenceManager::OnLevel3Click() {
  LoadScene("Gameplay3");
}
void PreferenceManager::OnLevel4Click() {
  LoadScene("Gameplay4");
}
void PreferenceManager::OnLevel5Click() {
  LoadScene("Gameplay5");
}
void PreferenceManager::OnLevel6Click() {
  LoadScene("Gameplay6");
}
void PreferenceManager::OnLevel7Click() {
  LoadScene("Gameplay7");
}
void PreferenceManager::OnLevel8Click() {
  LoadScene("Gameplay8");
}
void PreferenceManager::OnLevel9Click() {
  LoadScene("Gameplay9");
}
void PreferenceManager::OnLevel10Click() {
  LoadScene("Gameplay10");
}

// The direction matters only when several pages are active. With pages 1 and 2 both on, walking
// forward gives 1 and walking backward gives 2.
int PreferenceManager::FirstActivePage(bool forward) const {
  if (LevelsMain.size() < static_cast<std::size_t>(kCarouselPages)) {
    throw std::runtime_error("PreferenceManager needs four LevelsMain pages");
  }
  // Entries beyond the fourth are checked as well, because ShowPage dereferences the whole list
  // without testing it.
  for (const Ref<GameObject>& page : LevelsMain) {
    if (page.Get() == nullptr) {
      throw std::runtime_error("PreferenceManager has an empty LevelsMain entry");
    }
  }
  for (int step = 0; step < kCarouselPages; ++step) {
    const int page = forward ? step : kCarouselPages - 1 - step;
    if (LevelsMain[static_cast<std::size_t>(page)].Get()->ActiveSelf()) {
      return page;
    }
  }
  return -1;
}

// Call this only after FirstActivePage has returned, since that is where the list's size and
// entries are checked.
void PreferenceManager::ShowPage(int page) {
  for (const Ref<GameObject>& entry : LevelsMain) {
    entry.Get()->SetActive(false);
  }
  LevelsMain[static_cast<std::size_t>(page)].Get()->SetActive(true);
}

void PreferenceManager::OnNextClick() {
  const int page = FirstActivePage(true);
  if (page >= 0) {
    // From the last page, (3 + 1) % 4 gives 0, the first page again.
    ShowPage((page + 1) % kCarouselPages);
  }
}

void PreferenceManager::OnPreviousClick() {
  const int page = FirstActivePage(false);
  if (page >= 0) {
    // Adding the page count before subtracting one keeps the left side from going negative: page 0
    // gives 3 % 4 = 3, and page 2 gives 5 % 4 = 1.
    ShowPage((page + kCarouselPages - 1) % kCarouselPages);
  }
}

void PreferenceManager::OnLevelsSelect() {
  Time::SetTimeScale(1.0f);
  const int page = FirstActivePage(true);
  if (page < 0) {
    return;
  }
  // Page indexes start at 0 and levels at 1, so page 2 selects level 3.
  const int level = page + 1;
  if (Chosen()) {
    return;
  }
  if (!LevelOpen(level)) {
    TellLocked(level);
    return;
  }
  BeginLevel(level);
  // Reached only once the level has begun, so a locked or repeated press brings up no ad.
  if (ads::AdsManager::instance != nullptr) {
    ads::AdsManager::instance->ShowInterstitialAd();
  }
}

void PreferenceManager::OnBackGarage() {
  Show(Loading, "Loading overlay");
  Invoke("CallGarage", kSceneDelaySeconds);
}

void PreferenceManager::CallGarage() {
  LoadScene("CarSelection");
}

}  // namespace rv::garage
