/*
 * Simulates the secondary ad network on one SecondaryState owned by the simulator, which all the
 * static methods share. Initialize moves that state from idle to initialising and then to
 * initialised or failed; loads made during the start wait for it, and loads made without one fail.
 * A filled load adds its placement to the loaded list, and an accepted Show takes it out again, so
 * each show needs a load before it. Listeners travel inside Held copies and are looked up at the
 * moment of the call. Banners use a separate path with a single slot and no listener.
 */
#include "platform/ads/SecondaryAdNetwork.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/ads/AdNetworkSimulator.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"

namespace rv::adnet {
namespace {

// A listener as the answers hold it: one that is a scene component is not told once destroyed.
template <class Listener>
class Held {
 public:
  // The listener interfaces do not derive from Object, so dynamic_cast finds out at run time
  // whether this one is also a scene object. A null listener gives a null cast and leaves the
  // holder unwatched.
  explicit Held(Listener* listener) : listener_(listener) {
    if (auto* object = dynamic_cast<Object*>(listener)) {
      watched_ = true;
      ref_.Reset(object);
      component_ = dynamic_cast<Component*>(listener);
    }
  }
  /// The listener, or nullptr when there is none or it has gone.
  Listener* Get() const {
    // This test must come before the one on component_, which is a raw pointer and may be followed
    // only while ref_ still holds. A listener that is no Object has no such check and is returned
    // as it is.
    if (listener_ == nullptr || (watched_ && !ref_)) {
      return nullptr;
    }
    // Catches a component already marked destroyed although the reference to it still tests true.
    if (component_ != nullptr && component_->Destroyed()) {
      return nullptr;
    }
    return listener_;
  }

 private:
  Listener* listener_ = nullptr;
  // Tells "never an Object" from "an Object that has gone"; ref_ is empty in both cases.
  bool watched_ = false;
  Ref<Object> ref_;
  Component* component_ = nullptr;
};

// Shared entry check of the requests: it logs what was asked, and on nullptr the callers return
// without telling their listener.
AdNetworkSimulator* Simulator(const std::string& what) {
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  if (sim == nullptr) {
    Log::Warning("[ads] secondary " + what + ": no engine running, not answered");
  }
  return sim;
}

// Guesses the ad's kind from its placement name, ignoring case: "Level_Reward" becomes
// "level_reward", which contains "reward", while "level_video" does not match.
bool LooksRewarded(const std::string& placement) {
  std::string lower = placement;
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char outside ASCII may be.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("reward") != std::string::npos;
}

// Translates the secondary network's names into the shared ones; TopCenter and BottomCenter become
// plain Top and Bottom.
AdPosition ToAdPosition(SecondaryBannerPosition position) {
  switch (position) {
    case SecondaryBannerPosition::TopLeft:
      return AdPosition::TopLeft;
    case SecondaryBannerPosition::TopCenter:
      return AdPosition::Top;
    case SecondaryBannerPosition::TopRight:
      return AdPosition::TopRight;
    case SecondaryBannerPosition::BottomLeft:
      return AdPosition::BottomLeft;
    case SecondaryBannerPosition::BottomCenter:
      return AdPosition::Bottom;
    case SecondaryBannerPosition::BottomRight:
      return AdPosition::BottomRight;
    case SecondaryBannerPosition::Center:
      return AdPosition::Center;
  }
  return AdPosition::Bottom;
}

// Reads the result from the shared state, so the first caller and those who waited get the same
// report. A failure is told as InternalError whatever led to it.
void TellInitialized(AdNetworkSimulator& sim, const Held<SecondaryInitializationListener>& held) {
  if (SecondaryInitializationListener* l = held.Get()) {
    if (sim.Secondary().initialised) {
      l->OnInitializationComplete();
    } else {
      l->OnInitializationFailed(SecondaryInitializationError::InternalError, "The network could not start.");
    }
  }
}

// A second start while the first is under way waits for it and reports how it went.
void WaitForStart(AdNetworkSimulator& sim, const Held<SecondaryInitializationListener>& held) {
  sim.Post(
      [&sim, held] {
        // Posts itself again until the flag drops. When the network has already started, the first
        // pass tells the listener, still outside its Initialize call.
        if (sim.Secondary().initialising) {
          WaitForStart(sim, held);
        } else {
          TellInitialized(sim, held);
        }
      },
      0.0f);
}

// Handles a load according to the start's state: it waits while initialising, fails without a
// finished start, and otherwise asks for the placement's outcome. The placement and listener are
// captured by value because the wait may outlast the caller's arguments.
void LoadNow(AdNetworkSimulator& sim, const std::string& placement, const Held<SecondaryLoadListener>& held) {
  AdNetworkSimulator::SecondaryState& state = sim.Secondary();
  if (state.initialising) {
    // Checked again every frame until the start has answered.
    sim.Post([&sim, placement, held] { LoadNow(sim, placement, held); }, 0.0f);
    return;
  }
  // Also reached by a load that waited for a start which then failed.
  if (!state.initialised) {
    Log::Info("[ads] secondary load " + placement + ": INITIALIZE_FAILED");
    sim.Post(
        [placement, held] {
          if (SecondaryLoadListener* l = held.Get()) {
            l->OnAdFailedToLoad(placement, SecondaryLoadError::InitializeFailed,
                                "The network has not started: call Initialize first.");
          }
        },
        0.0f);
    return;
  }
  sim.PostAnswer([&sim, placement, held] {
    const LoadOutcome outcome = sim.OutcomeFor(placement);
    if (outcome == LoadOutcome::Fill) {
      std::vector<std::string>& loaded = sim.Secondary().loaded;
      // Keeps each placement in the list at most once. Two fills for the same placement therefore
      // allow one show, not two, and the single erase in Show is enough to remove it.
      if (std::find(loaded.begin(), loaded.end(), placement) == loaded.end()) {
        loaded.push_back(placement);
      }
      Log::Info("[ads] secondary load " + placement + ": fill");
      // The list is updated before the listener is told, so OnAdLoaded may call Show for this
      // placement straight away. The fill counts even when the listener has gone.
      if (SecondaryLoadListener* l = held.Get()) {
        l->OnAdLoaded(placement);
      }
      return;
    }
    const bool noFill = outcome == LoadOutcome::NoFill;
    Log::Info("[ads] secondary load " + placement + (noFill ? ": NO_FILL" : ": INTERNAL_ERROR"));
    if (SecondaryLoadListener* l = held.Get()) {
      if (noFill) {
        l->OnAdFailedToLoad(placement, SecondaryLoadError::NoFill, "No ad is available for this placement.");
      } else {
        l->OnAdFailedToLoad(placement, SecondaryLoadError::InternalError, "Network error.");
      }
    }
  });
}

}  // namespace

// Like the other name functions below, it returns a string literal, which the caller must not
// free. The return after the switch answers for values outside the enumerators.
const char* ErrorName(SecondaryInitializationError error) {
  switch (error) {
    case SecondaryInitializationError::Unknown:
      return "UNKNOWN";
    case SecondaryInitializationError::InternalError:
      return "INTERNAL_ERROR";
    case SecondaryInitializationError::InvalidArgument:
      return "INVALID_ARGUMENT";
    case SecondaryInitializationError::AdBlockerDetected:
      return "AD_BLOCKER_DETECTED";
  }
  return "UNKNOWN";
}

const char* ErrorName(SecondaryLoadError error) {
  switch (error) {
    case SecondaryLoadError::Unknown:
      return "UNKNOWN";
    case SecondaryLoadError::InitializeFailed:
      return "INITIALIZE_FAILED";
    case SecondaryLoadError::InternalError:
      return "INTERNAL_ERROR";
    case SecondaryLoadError::InvalidArgument:
      return "INVALID_ARGUMENT";
    case SecondaryLoadError::NoFill:
      return "NO_FILL";
    case SecondaryLoadError::Timeout:
      return "TIMEOUT";
  }
  return "UNKNOWN";
}

const char* ErrorName(SecondaryShowError error) {
  switch (error) {
    case SecondaryShowError::Unknown:
      return "UNKNOWN";
    case SecondaryShowError::NotInitialized:
      return "NOT_INITIALIZED";
    case SecondaryShowError::NotReady:
      return "NOT_READY";
    case SecondaryShowError::VideoPlayerError:
      return "VIDEO_PLAYER_ERROR";
    case SecondaryShowError::InvalidArgument:
      return "INVALID_ARGUMENT";
    case SecondaryShowError::NoConnection:
      return "NO_CONNECTION";
    case SecondaryShowError::AlreadyShowing:
      return "ALREADY_SHOWING";
    case SecondaryShowError::InternalError:
      return "INTERNAL_ERROR";
  }
  return "UNKNOWN";
}

const char* StateName(SecondaryShowCompletionState state) {
  switch (state) {
    case SecondaryShowCompletionState::Unknown:
      return "UNKNOWN";
    case SecondaryShowCompletionState::Completed:
      return "COMPLETED";
    case SecondaryShowCompletionState::Skipped:
      return "SKIPPED";
  }
  return "UNKNOWN";
}

bool SecondaryAdNetwork::IsSupported() {
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  // With no engine running, the network counts as unsupported.
  return sim != nullptr && sim->Settings().secondarySupported;
}

bool SecondaryAdNetwork::IsInitialized() {
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  // Stays false while a start is under way and after one has failed.
  return sim != nullptr && sim->Secondary().initialised;
}

std::string SecondaryAdNetwork::PlatformName() {
  return "Desktop";
}

// Starts the network at most once at a time. Support is checked before the game id, so an empty id
// on an unsupported platform reports InternalError, not InvalidArgument. A failed start leaves
// both progress flags false, so the game can call this again.
void SecondaryAdNetwork::Initialize(const std::string& gameId, bool testMode,
                                    SecondaryInitializationListener* listener) {
  AdNetworkSimulator* sim = Simulator("start");
  if (sim == nullptr) {
    return;
  }
  Held<SecondaryInitializationListener> held(listener);
  AdNetworkSimulator::SecondaryState& state = sim->Secondary();
  if (state.initialised || state.initialising) {
    Log::Info("[ads] secondary start " + gameId + ": already " +
              (state.initialised ? "started" : "starting"));
    // The new gameId and testMode are ignored here; those of the first start stay in force.
    WaitForStart(*sim, held);
    return;
  }
  Log::Info("[ads] secondary start " + gameId + (testMode ? " (test mode)" : ""));
  // Posts the failure so that the listener is told after Initialize has returned. It holds its own
  // copy of the listener holder and of the message.
  auto fail = [sim, held](SecondaryInitializationError error, const std::string& message) {
    sim->Post(
        [held, error, message] {
          if (SecondaryInitializationListener* l = held.Get()) {
            l->OnInitializationFailed(error, message);
          }
        },
        0.0f);
  };
  if (!sim->Settings().secondarySupported) {
    Log::Info("[ads] secondary start: INTERNAL_ERROR, not supported here");
    state.failed = true;
    fail(SecondaryInitializationError::InternalError, "The network does not run on this platform.");
    return;
  }
  if (gameId.empty()) {
    Log::Info("[ads] secondary start: INVALID_ARGUMENT, no game id");
    state.failed = true;
    fail(SecondaryInitializationError::InvalidArgument, "The game id is empty.");
    return;
  }
  // Set before the answer is requested, so a load or a second start made meanwhile sees the start
  // and waits.
  state.initialising = true;
  state.failed = false;
  state.gameId = gameId;
  state.testMode = testMode;
  sim->PostAnswer([sim, gameId, held] {
    AdNetworkSimulator::SecondaryState& s = sim->Secondary();
    // Cleared on both outcomes; otherwise waiting loads and starts would post themselves forever.
    s.initialising = false;
    // The game id serves as the unit name for the outcome. Only Error fails the start: Fill and
    // NoFill both complete it.
    if (sim->OutcomeFor(gameId) == LoadOutcome::Error) {
      s.failed = true;
      Log::Info("[ads] secondary start " + gameId + ": INTERNAL_ERROR");
    } else {
      s.initialised = true;
      Log::Info("[ads] secondary start " + gameId + ": complete");
    }
    TellInitialized(*sim, held);
  });
}

void SecondaryAdNetwork::Load(const std::string& placementId, SecondaryLoadListener* listener) {
  AdNetworkSimulator* sim = Simulator("load " + placementId);
  if (sim == nullptr) {
    return;
  }
  Log::Info("[ads] secondary load " + placementId);
  // Wraps the listener at once, so one destroyed during the wait or the load delay is not called.
  LoadNow(*sim, placementId, Held<SecondaryLoadListener>(listener));
}

// Shows a loaded placement. A missing load is reported before a busy screen, so an unloaded
// placement gets NotReady even while another ad is showing.
void SecondaryAdNetwork::Show(const std::string& placementId, SecondaryShowListener* listener) {
  AdNetworkSimulator* sim = Simulator("show " + placementId);
  if (sim == nullptr) {
    return;
  }
  Held<SecondaryShowListener> held(listener);
  // The log line is written at once, but the listener is told through a post, so OnShowFailure
  // does not run inside Show.
  auto fail = [sim, held, placementId](SecondaryShowError error, const std::string& message) {
    Log::Info("[ads] secondary show " + placementId + ": " + ErrorName(error));
    sim->Post(
        [held, placementId, error, message] {
          if (SecondaryShowListener* l = held.Get()) {
            l->OnShowFailure(placementId, error, message);
          }
        },
        0.0f);
  };
  // A reference to the shared list, not a copy, so the erase at the end takes effect for later
  // shows.
  std::vector<std::string>& loaded = sim->Secondary().loaded;
  auto it = std::find(loaded.begin(), loaded.end(), placementId);
  if (it == loaded.end()) {
    fail(SecondaryShowError::NotReady, "The placement is not loaded.");
    return;
  }
  // An open consent dialog blocks the show as well, and is reported with the same error as another
  // ad.
  if (sim->Showing() || sim->ConsentDialogShowing()) {
    fail(SecondaryShowError::AlreadyShowing, "Another ad is on screen.");
    return;
  }

  Presentation p;
  p.network = "Secondary network";
  p.unit = placementId;
  // Decides only how the ad is presented. No rewardEarned callback is set; the game learns of a
  // full viewing from the Completed state in OnShowComplete.
  p.rewarded = LooksRewarded(placementId);
  p.kind = p.rewarded ? "Rewarded video" : "Video";
  p.testAd = sim->Secondary().testMode;
  p.opened = [held, placementId] {
    if (SecondaryShowListener* l = held.Get()) {
      l->OnShowStart(placementId);
    }
  };
  p.clicked = [held, placementId] {
    if (SecondaryShowListener* l = held.Get()) {
      l->OnShowClick(placementId);
    }
  };
  p.ended = [held, placementId](ShowEnd how, const AdError& error) {
    SecondaryShowListener* l = held.Get();
    if (l == nullptr) {
      return;
    }
    // A failure after the start goes to OnShowFailure alone, without OnShowComplete. Otherwise a
    // Completed end gives Completed and a Skipped one gives Skipped.
    if (how == ShowEnd::Failed) {
      l->OnShowFailure(placementId, SecondaryShowError::VideoPlayerError, error.message);
    } else {
      l->OnShowComplete(placementId, how == ShowEnd::Completed ? SecondaryShowCompletionState::Completed
                                                               : SecondaryShowCompletionState::Skipped);
    }
  };
  if (!sim->Present(std::move(p))) {
    fail(SecondaryShowError::AlreadyShowing, "Another ad is on screen.");
    return;
  }
  // Done only after Present has accepted the ad: a refused show keeps the placement loaded for
  // another try, while an accepted one needs a new load however it ends.
  loaded.erase(std::find(loaded.begin(), loaded.end(), placementId));
}

void SecondaryAdNetwork::SetBannerPosition(SecondaryBannerPosition position) {
  AdNetworkSimulator* sim = Simulator("banner");
  if (sim == nullptr) {
    return;
  }
  AdNetworkSimulator::SecondaryState& state = sim->Secondary();
  // Stored even with no banner up, so the next ShowBanner uses it; an existing banner is moved at
  // once.
  state.bannerPosition = ToAdPosition(position);
  if (state.bannerSlot >= 0) {
    sim->SetBannerPosition(state.bannerSlot, state.bannerPosition);
  }
}

// Replaces any current banner, since the state remembers a single slot. The new slot is added
// before its ad is there and is marked loaded when the answer comes.
void SecondaryAdNetwork::ShowBanner(const std::string& placementId) {
  AdNetworkSimulator* sim = Simulator("banner " + placementId);
  if (sim == nullptr) {
    return;
  }
  AdNetworkSimulator::SecondaryState& state = sim->Secondary();
  if (state.bannerSlot >= 0) {
    sim->RemoveBanner(state.bannerSlot);
  }
  const int slot = sim->AddBanner(placementId, AdSize::Banner(), state.bannerPosition, state.testMode);
  state.bannerSlot = slot;
  Log::Info("[ads] secondary banner load " + placementId);
  // Captures the slot made here rather than reading state.bannerSlot later, which may by then
  // belong to a newer banner.
  sim->PostAnswer([sim, slot, placementId] {
    // NoFill and Error are treated alike, and the result reaches only the log and the slot.
    const bool fill = sim->OutcomeFor(placementId) == LoadOutcome::Fill;
    Log::Info("[ads] secondary banner load " + placementId + (fill ? ": fill" : ": no ad"));
    sim->SetBannerLoaded(slot, fill);
  });
}

void SecondaryAdNetwork::HideBanner() {
  AdNetworkSimulator* sim = Simulator("banner");
  if (sim == nullptr) {
    return;
  }
  AdNetworkSimulator::SecondaryState& state = sim->Secondary();
  if (state.bannerSlot >= 0) {
    sim->RemoveBanner(state.bannerSlot);
    // Back to -1, the mark for no banner, so a second hide does nothing. The chosen position is
    // kept for the next ShowBanner.
    state.bannerSlot = -1;
  }
}

}  // namespace rv::adnet
