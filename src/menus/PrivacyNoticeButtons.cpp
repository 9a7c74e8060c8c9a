/*
 * Accepting hides the announcement, sets game time to normal speed and saves the acceptance;
 * reading the policy changes none of these.
 */
#include "menus/PrivacyNoticeButtons.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/LinkOpener.h"
#include "progress/ProgressKeys.h"

namespace rv::menus {

void PrivacyNoticeButtons::DescribeOperations(Ops<PrivacyNoticeButtons>& ops) {
  ops.Add("accept", &PrivacyNoticeButtons::accept);
  ops.Add("policy", &PrivacyNoticeButtons::policy);
}

void PrivacyNoticeButtons::accept() {
  if (GameObject* announcement = policyanouncement.Get()) {
    announcement->SetActive(false);
  } else {
    // The acceptance itself still counts: the player pressed the button.
    Log::Error("outcheck has no policyanouncement");
  }
  // Runs even when the announcement field is empty, so a missing panel cannot leave game time
  // stopped.
  Time::SetTimeScale(1.0f);
  progress::kPolicyAccepted.Set(1);
}

void PrivacyNoticeButtons::policy() {
  // A page that fails to open is only logged.
  if (!LinkOpener::Open(privacyPolicyUrl)) {
    Log::Warning("outcheck could not open the privacy policy page");
  }
}

}  // namespace rv::menus
