#include "garage/LevelSelection.h"

#include <stdexcept>
#include <string>

#include "ads/AdsManager.h"
#include "garage/LevelScreenLocks.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "progress/ProgressKeys.h"

namespace rv::garage {
namespace {

constexpr int kCarouselPages = 4;
constexpr float kSceneDelaySeconds = 1.0f;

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

void LevelSelection::DescribeOperations(Ops<LevelSelection>& ops) {
  ops.Add("Level1OnClick", &LevelSelection::Level1OnClick);
  ops.Add("Level2OnClick", &LevelSelection::Level2OnClick);
  ops.Add("Level3OnClick", &LevelSelection::Level3OnClick);
  ops.Add("Level4OnClick", &LevelSelection::Level4OnClick);
  ops.Add("Level5OnClick", &LevelSelection::Level5OnClick);
  ops.Add("Level6OnClick", &LevelSelection::Level6OnClick);
  ops.Add("Level7OnClick", &LevelSelection::Level7OnClick);
  ops.Add("Level8OnClick", &LevelSelection::Level8OnClick);
  ops.Add("Level9OnClick", &LevelSelection::Level9OnClick);
  ops.Add("Level10OnClick", &LevelSelection::Level10OnClick);
  ops.Add("OnNextClick", &LevelSelection::OnNextClick);
  ops.Add("OnPreviousClick", &LevelSelection::OnPreviousClick);
  ops.Add("OnLevelsSelect", &LevelSelection::OnLevelsSelect);
  ops.Add("OnBackGarage", &LevelSelection::OnBackGarage);
  ops.Add("OnLevel1Click", &LevelSelection::OnLevel1Click);
  ops.Add("OnLevel2Click", &LevelSelection::OnLevel2Click);
  ops.Add("OnLevel3Click", &LevelSelection::OnLevel3Click);
  ops.Add("OnLevel4Click", &LevelSelection::OnLevel4Click);
  ops.Add("OnLevel5Click", &LevelSelection::OnLevel5Click);
  ops.Add("OnLevel6Click", &LevelSelection::OnLevel6Click);
  ops.Add("OnLevel7Click", &LevelSelection::OnLevel7Click);
  ops.Add("OnLevel8Click", &LevelSelection::OnLevel8Click);
  ops.Add("OnLevel9Click", &LevelSelection::OnLevel9Click);
  ops.Add("OnLevel10Click", &LevelSelection::OnLevel10Click);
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
  if (Chosen()) {
    return;
  }
  if (!LevelOpen(level)) {
    TellLocked(level);
    return;
  }
  BeginLevel(level);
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
  Show(LevelPanel, "LevelPanel");
  Show(Loading, "Loading overlay");
  Invoke("OnLevel" + std::to_string(level) + "Click", kSceneDelaySeconds);
}

void LevelSelection::Level1OnClick() {
  LevelButton(1);
}
void LevelSelection::Level2OnClick() {
  LevelButton(2);
}
void LevelSelection::Level3OnClick() {
  LevelButton(3);
}
void LevelSelection::Level4OnClick() {
  LevelButton(4);
}
void LevelSelection::Level5OnClick() {
  LevelButton(5);
}
void LevelSelection::Level6OnClick() {
  LevelButton(6);
}
void LevelSelection::Level7OnClick() {
  LevelButton(7);
}
void LevelSelection::Level8OnClick() {
  LevelButton(8);
}
void LevelSelection::Level9OnClick() {
  LevelButton(9);
}
void LevelSelection::Level10OnClick() {
  LevelButton(10);
}

void LevelSelection::OnLevel1Click() {
  LoadScene("Gameplay1");
}
void LevelSelection::OnLevel2Click() {
  LoadScene("Gameplay2");
}
void LevelSelection::OnLevel3Click() {
  LoadScene("Gameplay3");
}
void LevelSelection::OnLevel4Click() {
  LoadScene("Gameplay4");
}
void LevelSelection::OnLevel5Click() {
  LoadScene("Gameplay5");
}
void LevelSelection::OnLevel6Click() {
  LoadScene("Gameplay6");
}
void LevelSelection::OnLevel7Click() {
  LoadScene("Gameplay7");
}
void LevelSelection::OnLevel8Click() {
  LoadScene("Gameplay8");
}
void LevelSelection::OnLevel9Click() {
  LoadScene("Gameplay9");
}
void LevelSelection::OnLevel10Click() {
  LoadScene("Gameplay10");
}

int LevelSelection::FirstActivePage(bool forward) const {
  if (LevelsMain.size() < static_cast<std::size_t>(kCarouselPages)) {
    throw std::runtime_error("PreferenceManager needs four LevelsMain pages");
  }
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

void LevelSelection::ShowPage(int page) {
  for (const Ref<GameObject>& entry : LevelsMain) {
    entry.Get()->SetActive(false);
  }
  LevelsMain[static_cast<std::size_t>(page)].Get()->SetActive(true);
}

void LevelSelection::OnNextClick() {
  const int page = FirstActivePage(true);
  if (page >= 0) {
    ShowPage((page + 1) % kCarouselPages);
  }
}

void LevelSelection::OnPreviousClick() {
  const int page = FirstActivePage(false);
  if (page >= 0) {
    ShowPage((page + kCarouselPages - 1) % kCarouselPages);
  }
}

void LevelSelection::OnLevelsSelect() {
  Time::SetTimeScale(1.0f);
  const int page = FirstActivePage(true);
  if (page < 0) {
    return;
  }
  const int level = page + 1;
  if (Chosen()) {
    return;
  }
  if (!LevelOpen(level)) {
    TellLocked(level);
    return;
  }
  BeginLevel(level);
  if (ads::AdsManager::instance != nullptr) {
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
