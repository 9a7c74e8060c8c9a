#pragma once

#include <string>

#include "platform/core/Component.h"

namespace rv::ads {

/// Starts the online services core with an environment name when it starts. A failed start is of no
/// consequence to the game and is ignored.
class InitializeOnlineServices : public Component {
  RV_COMPONENT(InitializeOnlineServices)

 public:
  std::string environment = "production";

 protected:
  void Start() override;
};

}  // namespace rv::ads
