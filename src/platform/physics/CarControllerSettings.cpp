/*
 * Gives all callers one shared settings object.
 */
#include "platform/physics/CarControllerSettings.h"

namespace rv {

CarControllerSettings& CarControllerSettings::Instance() {
  // Built on the first call, kept until exit.
  static CarControllerSettings settings;
  return settings;
}

}  // namespace rv
