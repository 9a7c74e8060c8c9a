/*
 * Keeps the message building and the throw out of the Require template.
 */
#include "platform/core/Require.h"

#include <stdexcept>
#include <string>

namespace rv {

void ThrowMissingField(std::string_view owner, std::string_view field) {
  throw std::runtime_error(std::string(owner) + " has no " + std::string(field));
}

}  // namespace rv
