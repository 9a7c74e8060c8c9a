#include "garage/LevelScreenLocks.h"

#include <stdexcept>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "progress/GameSession.h"
#include "progress/ProgressKeys.h"

namespace rv::garage {
namespace {

constexpr double kWaitSeconds = 4.0;
// The launcher starts the first five levels.
constexpr int kLauncherLevels = 5;
// Levels whose lock keys the screen creates; the last level's key is left absent (absent reads 0).
constexpr int kLastCreatedLock = 9;

// Several waits can end in the same frame (a level chosen and the back key pressed together); the one
// started first is the one the player meant, so a later one leaves a scene change already asked for be.
void LoadUnlessAsked(const char* scene) {
  Engine* engine = Engine::Current();
  if (engine != nullptr && engine->scenes().HasRequest()) {
    return;
  }
  LoadScene(scene);
}

}  // namespace

void LevelScreenLocks::DescribeOperations(Ops<LevelScreenLocks>& ops) {
  for (int level = 1; level <= kLauncherLevels; ++level) {
    ops.Add("Level" + std::to_string(level), &LevelScreenLocks::LevelOperation, level);
  }
  ops.Add("Back", &LevelScreenLocks::Back);
}

void LevelScreenLocks::Start() {
  for (int level = progress::kFirstLockedLevel; level <= kLastCreatedLock; ++level) {
    const progress::IntKey key = progress::LevelUnlockedKey(level);
    if (!key.Exists()) {
      key.Set(0);
    }
  }
}

void LevelScreenLocks::Update() {
  if (Input::GetKeyDown(Key::Escape)) {
    Back();
  }
  constexpr int kLocks = progress::kLastLevel - progress::kFirstLockedLevel + 1;
  if (LevelLocks.size() < static_cast<std::size_t>(kLocks)) {
    throw std::runtime_error("LevelManager needs nine LevelLocks");
  }
  for (int level = progress::kFirstLockedLevel; level <= progress::kLastLevel; ++level) {
    GameObject* lock = LevelLocks[static_cast<std::size_t>(level - progress::kFirstLockedLevel)].Get();
    if (lock == nullptr) {
      throw std::runtime_error("LevelManager has no lock icon for level " + std::to_string(level));
    }
    lock->SetActive(progress::LevelUnlockedKey(level).Get() == 0);
  }
  for (const OtherLock& other : otherLocks) {
    if (GameObject* icon = other.icon.Get()) {
      icon->SetActive(other.level >= progress::kFirstLockedLevel &&
                      progress::LevelUnlockedKey(other.level).Get() != 1);
    }
  }
}

std::string LevelScreenLocks::LockedNotice(int level) {
  return "WIN LEVEL " + std::to_string(level - 1) + " TO UNLOCK";
}

void LevelScreenLocks::ShowLoading() {
  if (GameObject* loading = Loading.Get()) {
    loading->SetActive(true);
  } else {
    Log::Error("LevelManager has no Loading overlay to show");
  }
}

void LevelScreenLocks::LevelOperation(int level) {
  // One level at a time: a second press while the first waits would race the other level.
  const GameObject* panel = LevelPanel.Get();
  if (launching_ || (panel != nullptr && panel->ActiveInHierarchy())) {
    return;
  }
  if (level >= progress::kFirstLockedLevel && progress::LevelUnlockedKey(level).Get() != 1) {
    if (NoticeLine* line = notice.Get()) {
      line->Show(LockedNotice(level));
    }
    return;
  }
  launching_ = true;
  if (GameObject* dim = LevelPanel.Get()) {
    dim->SetActive(true);
  }
  progress::kLevelNumber.Set(level);
  progress::GameSession::RequestLevel(level);
  ShowLoading();
  StartRoutine(ToLoadingScreen(), "Level" + std::to_string(level) + "Main");
}

void LevelScreenLocks::Back() {
  ShowLoading();
  StartRoutine(BackToGarage(), "BackToGarage");
}

// Which race follows "loadingScene" is that scene's business, so every level goes there.
Routine LevelScreenLocks::ToLoadingScreen() {
  co_await WaitForSeconds{kWaitSeconds};
  LoadUnlessAsked("loadingScene");
}
Routine LevelScreenLocks::BackToGarage() {
  co_await WaitForSeconds{kWaitSeconds};
  LoadUnlessAsked("CarSelection");
}

}  // namespace rv::garage
