#include "menus/LoadingScreen.h"

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "progress/ProgressKeys.h"

namespace rv::menus {

void LoadingScreen::Start() {
  const bool accepted = progress::kPolicyAccepted.Get() != 0;
  // Game time stands still while the announcement waits for the player.
  Time::SetTimeScale(accepted ? 1.0f : 0.0f);
  if (GameObject* announcement = anouncement.Get()) {
    announcement->SetActive(!accepted);
  } else {
    Log::Error("LoadingScript has no anouncement");
  }
  loadpercent = 0.0f;
}

void LoadingScreen::Update() {
  if (isLoadingComplete) {
    return;
  }
  // Real time, so that the announcement's frozen game time does not hold the loading back.
  const float dt = Time::UnscaledDeltaTime();
  loadpercent += dt * kPercentPerSecond;

  // A missing label or spinner is only a picture short: the game must still reach the menu.
  Text* label = loadingPercent.Get();
  GameObject* spinner = Spinner.Get();
  if (label != nullptr) {
    label->text = std::to_string(static_cast<long long>(std::floor(loadpercent))) + "%";
  }
  if (spinner != nullptr) {
    glm::vec3 euler = spinner->transform().EulerAngles();
    euler.z += dt * kSpinnerDegreesPerSecond;
    spinner->transform().SetEulerAngles(euler);
  }
  if ((label == nullptr || spinner == nullptr) && !reportedMissing) {
    reportedMissing = true;
    Log::Error(label == nullptr ? "LoadingScript has no loadingPercent" : "LoadingScript has no Spinner");
  }

  if (loadpercent >= 100.0f) {
    isLoadingComplete = true;
    if (GameObject* menu = LoadingMenu.Get()) {
      menu->SetActive(false);
    }
    LoadScene(kNextScene);
  }
}

}  // namespace rv::menus
