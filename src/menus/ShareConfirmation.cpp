/*
 * Shows a notice after each share and hides it again on a timer. The share handler sets
 * `shownFor_` to 0, which starts the count in Update; -1 stops it.
 */
#include "menus/ShareConfirmation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/services/Share.h"

namespace rv::menus {

void ShareConfirmation::Start() {
  if (GameObject* shown = notice.Get()) {
    shown->SetActive(false);
  }
  // A Start that runs again keeps its one subscription.
  if (subscription_ == 0) {
    subscription_ = Share::Shared().Subscribe([this](const std::string&) {
      if (GameObject* shown = notice.Get()) {
        shown->SetActive(true);
        // A share at 2 seconds restarts the count, so the notice stays until about 4.5.
        shownFor_ = 0.0f;
      }
    });
  }
}

void ShareConfirmation::Update() {
  if (shownFor_ < 0.0f) {
    return;
  }
  // Real time: the notice must go even while the menu's game time stands still.
  shownFor_ += Time::UnscaledDeltaTime();
  if (shownFor_ >= seconds) {
    shownFor_ = -1.0f;
    if (GameObject* shown = notice.Get()) {
      shown->SetActive(false);
    }
  }
}

void ShareConfirmation::OnDestroy() {
  // The handler holds a plain `this`, so it must not outlive the component.
  if (subscription_ != 0) {
    Share::Shared().Withdraw(subscription_);
    subscription_ = 0;
  }
}

}  // namespace rv::menus
