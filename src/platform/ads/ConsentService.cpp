/*
 * Simulates the consent flow on state held by the simulator, so that status outlives any single
 * call or form. Update must succeed first: it sets the status and the updated flag, without which
 * no form is available. A form then comes either from LoadAndShowConsentFormIfRequired or from
 * LoadConsentForm followed by ConsentForm::Show, and both end in ShowDialog. Without an engine the
 * request is logged and its callback is not called.
 */
#include "platform/ads/ConsentService.h"

#include <utility>

#include "platform/ads/AdNetworkSimulator.h"
#include "platform/core/Log.h"

namespace rv::adnet {
namespace {

constexpr int kConsentErrorCode = 1;

FormError NetworkError() {
  return FormError{kConsentErrorCode, "Consent service unavailable."};
}

AdNetworkSimulator* Simulator(const char* what) {
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  if (sim == nullptr) {
    Log::Warning(std::string("[ads] consent ") + what + ": no engine running, not answered");
  }
  return sim;
}

// Puts the dialog on screen; its answer sets the status, then `dismissed` is told.
void ShowDialog(AdNetworkSimulator& sim, ConsentService::Done done) {
  // Held by both the answer and a refusal; only one of them ever runs.
  auto dismissed = std::make_shared<ConsentService::Done>(std::move(done));
  // The player's choice is only logged; consent and refusal lead to the same status. With
  // consentStaysRequired set, the status remains Required, so the next required-form call asks
  // again.
  const bool shown = sim.PresentConsentDialog([&sim, dismissed](bool consent) {
    // Either answer is an answer: the player has been asked.
    sim.Consent().status =
        sim.Settings().consentStaysRequired ? ConsentStatus::Required : ConsentStatus::Obtained;
    Log::Info(std::string("[ads] consent form: answered ") + (consent ? "consent" : "no consent") +
              ", status " + ConsentStatusName(sim.Consent().status));
    if (*dismissed) {
      (*dismissed)(std::nullopt);
    }
  });
  if (!shown) {
    // Posted rather than called here, so the caller does not get the refusal while still inside
    // its own Show call.
    sim.Post(
        [dismissed] {
          if (*dismissed) {
            (*dismissed)(FormError{kConsentErrorCode, "Another form or ad is on screen."});
          }
        },
        0.0f);
  }
}

}  // namespace

const char* ConsentStatusName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Unknown:
      return "Unknown";
    case ConsentStatus::NotRequired:
      return "NotRequired";
    case ConsentStatus::Required:
      return "Required";
    case ConsentStatus::Obtained:
      return "Obtained";
  }
  // Reached only by a value outside the enumerators.
  return "Unknown";
}

void ConsentService::Update(const ConsentRequestParameters& parameters, Done done) {
  AdNetworkSimulator* sim = Simulator("update");
  if (sim == nullptr) {
    return;
  }
  Log::Info(std::string("[ads] consent update") + (parameters.tagForUnderAgeOfConsent ? " (under age)" : ""));
  sim->PostAnswer([sim, done = std::move(done)] {
    // Only Error fails the update; a NoFill outcome goes on as a success. On an error both the
    // status and the updated flag keep their earlier values.
    if (sim->OutcomeFor("consent") == LoadOutcome::Error) {
      Log::Info("[ads] consent update: error");
      if (done) {
        done(NetworkError());
      }
      return;
    }
    AdNetworkSimulator::ConsentState& state = sim->Consent();
    // An answer the player already gave stands.
    if (state.status != ConsentStatus::Obtained) {
      state.status = sim->Settings().consentStatusAtStart;
    }
    state.updated = true;
    Log::Info(std::string("[ads] consent update: ") + ConsentStatusName(state.status));
    if (done) {
      done(std::nullopt);
    }
  });
}

void ConsentService::LoadAndShowConsentFormIfRequired(Done dismissed) {
  AdNetworkSimulator* sim = Simulator("form");
  if (sim == nullptr) {
    return;
  }
  // Every status but Required ends here without an error, including Unknown, so calling this
  // before any update shows no form and still reports success.
  if (sim->Consent().status != ConsentStatus::Required) {
    Log::Info("[ads] consent form: not required");
    sim->Post(
        [dismissed = std::move(dismissed)] {
          if (dismissed) {
            dismissed(std::nullopt);
          }
        },
        0.0f);
    return;
  }
  if (!IsConsentFormAvailable()) {
    Log::Info("[ads] consent form: not available");
    sim->Post(
        [dismissed = std::move(dismissed)] {
          if (dismissed) {
            dismissed(FormError{kConsentErrorCode, "No consent form is available."});
          }
        },
        0.0f);
    return;
  }
  ShowDialog(*sim, std::move(dismissed));
}

bool ConsentService::IsConsentFormAvailable() {
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  // The updated flag is needed besides the setting: a form cannot be offered until an update has
  // succeeded, and Reset withdraws it again.
  return sim != nullptr && sim->Settings().consentFormAvailable && sim->Consent().updated;
}

void ConsentService::LoadConsentForm(FormLoaded loaded) {
  AdNetworkSimulator* sim = Simulator("form load");
  if (sim == nullptr) {
    return;
  }
  Log::Info("[ads] consent form load");
  sim->PostAnswer([sim, loaded = std::move(loaded)] {
    // Availability is tested when the answer arrives, so a Reset made during the wait turns the
    // load into an error.
    if (sim->OutcomeFor("consent") == LoadOutcome::Error || !IsConsentFormAvailable()) {
      Log::Info("[ads] consent form load: error");
      if (loaded) {
        loaded(nullptr, FormError{kConsentErrorCode, "No consent form is available."});
      }
      return;
    }
    Log::Info("[ads] consent form load: loaded");
    if (loaded) {
      loaded(std::make_shared<ConsentForm>(), std::nullopt);
    }
  });
}

ConsentStatus ConsentService::Status() {
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  return sim != nullptr ? sim->Consent().status : ConsentStatus::Unknown;
}

void ConsentService::Reset() {
  if (AdNetworkSimulator* sim = AdNetworkSimulator::Instance()) {
    Log::Info("[ads] consent reset");
    // A fresh state also clears the updated flag, so forms are unavailable until the next
    // successful update.
    sim->Consent() = AdNetworkSimulator::ConsentState{};
  }
}

// The status is not looked at here, so a loaded form can ask again even after an answer was
// obtained.
void ConsentForm::Show(ConsentService::Done dismissed) {
  AdNetworkSimulator* sim = Simulator("form");
  if (sim == nullptr) {
    return;
  }
  ShowDialog(*sim, std::move(dismissed));
}

}  // namespace rv::adnet
