#include "ads/StartupAppOpenAd.h"

#include <utility>

#include "platform/ads/PrimaryAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"

namespace rv::ads {
namespace {

// The game's calendar, so that scripts and tests can move it on.
LocalDateTime LocalNow() {
  Engine* engine = Engine::Current();
  return engine != nullptr ? engine->clock().Now() : LocalClock{}.Now();
}

}  // namespace

const char* AppStateName(AppState state) {
  switch (state) {
    case AppState::Foreground:
      return "Foreground";
    case AppState::Background:
      return "Background";
  }
  return "Unknown";
}

void StartupAppOpenAd::DescribeOperations(Ops<StartupAppOpenAd>& ops) {
  ops.Add("RequestAndLoadAppOpenAd", &StartupAppOpenAd::RequestAndLoadAppOpenAd);
  ops.Add("ShowAppOpenAd", &StartupAppOpenAd::ShowAppOpenAd);
  ops.Add("DestroyAppOpenAd", &StartupAppOpenAd::DestroyAppOpenAd);
}

std::string StartupAppOpenAd::UnitFor(bool testMode, const std::string& adUnitId) {
  return testMode ? std::string(adnet::PrimaryAdNetwork::kTestAppOpenUnit) : adUnitId;
}

void StartupAppOpenAd::Start() {
  RequestAndLoadAppOpenAd();
}

bool StartupAppOpenAd::Waiting() const {
  const GameObject* notice = waitFor.Get();
  return notice != nullptr && notice->ActiveInHierarchy() && !notice->DestroyPending();
}

void StartupAppOpenAd::Update() {
  if (showWhenFree_ && !Waiting()) {
    showWhenFree_ = false;
    ShowAppOpenAd();
  }
}

void StartupAppOpenAd::RequestAndLoadAppOpenAd() {
  DestroyAppOpenAd();
  adnet::AdRequest request;
  request.keywords.emplace_back(kRequestKeyword);
  const int thisRequest = ++request_;
  // The answer may come after this component is gone (a scene load): it must find that out.
  Ref<StartupAppOpenAd> self(this);
  adnet::AppOpenAd::Load(
      UnitFor(isTestMode, adUnitId), adnet::ScreenOrientation::LandscapeLeft, request,
      [self, thisRequest](std::shared_ptr<adnet::AppOpenAd> ad, std::optional<adnet::AdError> error) {
        StartupAppOpenAd* component = self.Get();
        if (component == nullptr || component->Destroyed() || component->request_ != thisRequest) {
          if (ad != nullptr) {
            ad->Destroy();
          }
          return;
        }
        component->OnLoaded(std::move(ad), error);
      });
}

void StartupAppOpenAd::OnLoaded(std::shared_ptr<adnet::AppOpenAd> ad,
                                const std::optional<adnet::AdError>& error) {
  if (error.has_value()) {
    PrintStatus("App open ad failed to load with error: " + error->message);
    if (ad != nullptr) {
      ad->Destroy();  // an answer with both is taken as the error it reports
    }
    return;
  }
  if (ad == nullptr) {
    PrintStatus("App open ad failed to load.");
    return;
  }
  PrintStatus("App Open ad loaded. Please background the app and return.");
  appOpenAd = ad;
  const auto timeout = static_cast<std::int64_t>(APPOPEN_TIMEOUT.count());
  appOpenExpireTime = LocalDateTime::FromSecondsSinceEpoch(LocalNow().SecondsSinceEpoch() + timeout);
  // A press meant for the notice's ACCEPT must not land on an ad that came up over it.
  if (Waiting()) {
    showWhenFree_ = true;
  } else {
    ShowAppOpenAd();
  }

  // The handlers only log, so they need nothing of this component and may outlive it.
  ad->OnAdFullScreenContentOpened.Subscribe([] { Log::Info("App open ad opened."); });
  ad->OnAdFullScreenContentClosed.Subscribe([] { Log::Info("App open ad closed."); });
  ad->OnAdImpressionRecorded.Subscribe([] { Log::Info("App open ad recorded an impression."); });
  ad->OnAdClicked.Subscribe([] { Log::Info("App open ad recorded a click."); });
  ad->OnAdFullScreenContentFailed.Subscribe([](const adnet::AdError& showError) {
    Log::Info("App open ad failed to show with error: " + showError.message);
  });
  ad->OnAdPaid.Subscribe([](const adnet::AdValue& value) {
    Log::Info(std::string("App open ad received a paid event.") + " (currency: " + value.currencyCode +
              ", value: " + std::to_string(value.valueMicros));
  });
}

bool StartupAppOpenAd::IsAdAvailable() const {
  return appOpenAd != nullptr && appOpenAd->CanShowAd() && appOpenExpireTime.has_value() &&
         LocalNow().SecondsSinceEpoch() < appOpenExpireTime->SecondsSinceEpoch();
}

void StartupAppOpenAd::ShowAppOpenAd() {
  if (IsAdAvailable()) {
    appOpenAd->Show();
  }
}

void StartupAppOpenAd::DestroyAppOpenAd() {
  if (appOpenAd != nullptr) {
    appOpenAd->Destroy();
    appOpenAd.reset();
  }
}

void StartupAppOpenAd::PrintStatus(const std::string& message) {
  Log::Info(message);
}

void StartupAppOpenAd::OnAppStateChanged(AppState state) {
  PrintStatus(std::string("App State is ") + AppStateName(state));
  // Everything here already runs on the main thread, where showing must happen.
  if (state == AppState::Foreground) {
    ShowAppOpenAd();
  }
}

}  // namespace rv::ads
