#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ads/ConsentTypes.h"

namespace rv::adnet {

class ConsentForm;

/// The primary network's consent service: it learns whether the player must be asked, and asks
/// through a consent form (a dialog the player answers). Every answer comes on a later frame.
class ConsentService {
 public:
  using Done = std::function<void(std::optional<FormError>)>;
  using FormLoaded = std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)>;

  /// Asks whether consent is required here; the status is known once `done` is told without error.
  static void Update(const ConsentRequestParameters& parameters, Done done);
  /// Shows a consent form when the status says consent is required and tells `dismissed` once the
  /// player has answered it; tells it at once (next frame) when no form is needed.
  static void LoadAndShowConsentFormIfRequired(Done dismissed);
  static bool IsConsentFormAvailable();
  static void LoadConsentForm(FormLoaded loaded);
  static ConsentStatus Status();
  /// Forgets the player's answer and the status (the next update asks again).
  static void Reset();
};

/// A loaded consent form; Show puts the dialog on screen and tells `dismissed` when it is answered.
class ConsentForm {
 public:
  void Show(ConsentService::Done dismissed);
};

}  // namespace rv::adnet
