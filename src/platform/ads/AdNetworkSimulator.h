#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdTypes.h"
#include "platform/ads/ConsentTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::adnet {

/// How the simulated networks behave. Nothing is ever sent anywhere: every ad is a house ad drawn
/// by the game itself.
struct AdSimulationSettings {
  /// Real seconds from a load request (or an initialisation, or a consent request) to its answer.
  float loadDelaySeconds = 0.5f;
  /// A full-screen ad ends by itself, as watched, after this many real seconds.
  float adLengthSeconds = 5.0f;
  /// The close button appears this many real seconds into an ad that is not rewarded; a rewarded
  /// ad shows it at once, and closing before the end forfeits the reward.
  float closeButtonAfterSeconds = 2.0f;
  /// What a watched rewarded ad pays, as the network reports it.
  Reward reward{1.0, "Reward"};
  /// What each impression is reported to have earned.
  AdValue paidPerImpression{1500, "USD"};
  /// Whether the secondary network supports this platform.
  bool secondarySupported = true;
  /// What the consent service answers at its first update: Required shows the consent dialog.
  ConsentStatus consentStatusAtStart = ConsentStatus::NotRequired;
  bool consentFormAvailable = true;
  /// When set, answering the consent dialog leaves consent still required (a region whose rules
  /// ask again), so the game is shown a fresh form after every answer.
  bool consentStaysRequired = false;
  /// What the house ads say (the simulated networks know nothing of the game that shows them).
  std::string houseAdTitle = "House ad";
  std::string houseAdText = "An ad of the game's own: nothing is sent anywhere.";
};

/// A full-screen ad that a network hands to the simulator to put on screen.
struct Presentation {
  /// Shown on the ad: "Primary network", "Secondary network".
  std::string network;
  /// The unit or placement it was loaded for.
  std::string unit;
  /// Shown on the ad: "Interstitial", "Rewarded", "App open", "Video".
  std::string kind;
  bool rewarded = false;
  /// A request to one of the network's published test units: the ad says so.
  bool testAd = false;
  /// Each is told on a later frame than the one in which its event happened, on the main thread.
  std::function<void()> opened;
  std::function<void()> clicked;
  /// A rewarded ad watched to its end: told before `ended`.
  std::function<void()> rewardEarned;
  std::function<void(ShowEnd, const AdError&)> ended;
};

/// The two simulated ad networks and the consent service behind the platform's ad interfaces: the
/// answers to every request, the full-screen ad and the consent dialog on screen, and the banners.
/// One simulator exists per engine, on an object of its own kept across scene loads, made on first
/// use. Everything it tells the game is told from its Update, so on the main thread and never in
/// the frame of the request.
///
/// While a full-screen ad is on screen the app is suspended beneath it (Engine::Suspend), as a phone
/// holds an app that an ad covers: nothing of the game runs and its clocks stand still, while the
/// simulator runs on the device's clock. The consent dialog is a dialog over the app, which runs on
/// beneath it. Under either the game sees no input: the keys, pointer and touches go to the simulator.
class AdNetworkSimulator : public Component {
  RV_COMPONENT(AdNetworkSimulator)

 public:
  AdNetworkSimulator() = default;
  AdNetworkSimulator(const AdNetworkSimulator&) = delete;

  /// The running engine's simulator, made when there is none yet; nullptr outside a running engine.
  static AdNetworkSimulator* Instance();

  void Configure(const AdSimulationSettings& settings) { settings_ = settings; }
  const AdSimulationSettings& Settings() const { return settings_; }

  // --- control (session scripts, tests) ---

  /// How the next loads of `unit` (a unit id, a placement name, "consent" for the consent service,
  /// or "all") are answered, until changed. Setting "all" clears every earlier unit's own outcome.
  void SetOutcome(const std::string& unit, LoadOutcome outcome);
  LoadOutcome OutcomeFor(const std::string& unit) const;

  /// Whether a full-screen ad is on screen, and which unit it shows.
  bool Showing() const;
  std::string ShowingUnit() const;
  /// Ends the ad on screen now, as watched, closed early or broken; false when none is on screen.
  bool EndShowing(ShowEnd how);

  bool ConsentDialogShowing() const;
  /// Answers the consent dialog on screen; false when none is on screen.
  bool AnswerConsentDialog(bool consent);

  // --- what the network interfaces use ---

  /// Runs `answer` on the main thread after `delaySeconds` of the device's real time (which goes on
  /// while an ad holds the app), and never in this frame.
  void Post(std::function<void()> answer, float delaySeconds);
  /// Runs `answer` after the configured load delay.
  void PostAnswer(std::function<void()> answer) { Post(std::move(answer), settings_.loadDelaySeconds); }
  /// Puts a full-screen ad on screen. False (and nothing shown) when another ad or the consent
  /// dialog is already on screen.
  bool Present(Presentation presentation);
  /// Puts the consent dialog on screen; `answered` is told (on a later frame) with the player's
  /// choice. False when something else is on screen.
  bool PresentConsentDialog(std::function<void(bool consent)> answered);

  /// A banner slot drawn on top of every screen while it is visible and holds an ad.
  int AddBanner(const std::string& unit, AdSize size, AdPosition position, bool testAd);
  void SetBannerLoaded(int id, bool loaded);
  void SetBannerVisible(int id, bool visible);
  void SetBannerPosition(int id, AdPosition position);
  void RemoveBanner(int id);
  /// Told (on a later frame) when the player presses the banner.
  void SetBannerClickHandler(int id, std::function<void()> clicked);
  /// Whether the banner is drawn now (visible and loaded).
  bool BannerOnScreen(int id) const;

  /// The secondary network's own state, kept here so that it lasts as long as the engine does.
  struct SecondaryState {
    bool initialised = false;
    bool initialising = false;
    bool failed = false;
    std::string gameId;
    bool testMode = false;
    /// Placements loaded and not yet shown.
    std::vector<std::string> loaded;
    /// The network's banner: its slot (-1 when none) and where the next one goes.
    int bannerSlot = -1;
    AdPosition bannerPosition = AdPosition::Bottom;
  };
  SecondaryState& Secondary() { return secondary_; }

  /// The consent service's state.
  struct ConsentState {
    ConsentStatus status = ConsentStatus::Unknown;
    bool updated = false;
  };
  ConsentState& Consent() { return consent_; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  /// A frame's work: the answers due, the ad and the dialog on screen, presses on the banners.
  void Run();
  struct Pending {
    double dueRealTime = 0.0;
    std::uint64_t postedFrame = 0;
    std::uint64_t order = 0;
    std::function<void()> answer;
  };

  AdSimulationSettings settings_;
  std::map<std::string, LoadOutcome> outcomes_;
  LoadOutcome allOutcome_ = LoadOutcome::Fill;
  std::vector<Pending> pending_;
  std::uint64_t nextOrder_ = 0;
  SecondaryState secondary_;
  ConsentState consent_;
  // The full-screen ad, the consent dialog and the banners on screen are the implementation's.
  struct Screen;
  std::shared_ptr<Screen> screen_;
};

}  // namespace rv::adnet
