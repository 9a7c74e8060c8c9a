#pragma once

#include <string>

namespace rv::adnet {

/// Whether the player must be asked for consent before ads are personalised.
enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
const char* ConsentStatusName(ConsentStatus status);

/// What the game tells the consent service about the player.
struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
};

/// Why a consent step failed.
struct FormError {
  int errorCode = 0;
  std::string message;
};

}  // namespace rv::adnet
