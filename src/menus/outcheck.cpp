/*
 * Offers two operations: one records that the policy was accepted and lets game time run at normal
 * speed, the other opens the policy page.
 */
#include "menus/outcheck.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/LinkOpener.h"
#include "progress/ProgressKeys.h"

namespace rv::menus {

void outcheck::DescribeOperations(Ops<outcheck>& ops) {
  ops.Add("accept", &outcheck::accept);
  ops.Add("policy", &outcheck::policy);
}

void outcheck::accept() {
  if (GameObject* announcement = policyanouncement.Get()) {
    announcement->SetActive(false);
  } else {
    // The acceptance itself still counts: the player pressed the button.
    Log::Error("outcheck has no policyanouncement");
  }
  // Set outside the branch above, so time runs again even if no announcement was there to hide.
  Time::SetTimeScale(1.0f);
  progress::kPolicyAccepted.Set(1);
}

void outcheck::policy() {
  // Failure leaves only a warning in the log; nothing is saved either way.
  if (!LinkOpener::Open(privacyPolicyUrl)) {
    Log::Warning("outcheck could not open the privacy policy page");
  }
}

}  // namespace rv::menus
