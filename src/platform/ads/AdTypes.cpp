/*
 * Joins result fields into one-line texts: code 3 with "No fill." gives "Code 3: No fill."
 */
#include "platform/ads/AdTypes.h"

namespace rv::adnet {

std::string AdError::ToString() const {
  return "Code " + std::to_string(code) + ": " + message;
}

std::string ResponseInfo::ToString() const {
  return "{ ResponseId: " + responseId + ", Adapter: " + adapter + " }";
}

}  // namespace rv::adnet
