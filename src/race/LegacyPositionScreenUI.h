#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/racing/RacePosition.h"
#include "platform/ui/Text.h"
#include "race/PositionScreenUI.h"

namespace rv::race {

/// The older form of the position display, with textures instead of sprites. Its image mode only
/// checks that there are enough textures and shows nothing; its text mode is PositionScreenUI's.
class LegacyPositionScreenUI : public Component {
  RV_COMPONENT(LegacyPositionScreenUI)

 public:
  type index = type::Image;
  /// Texture name of the place picture.
  std::string positionImage;
  /// Texture names: place 1 at entry 0, and so on.
  std::vector<std::string> raceTextures;
  Ref<Text> textUI;
  bool textEndingEnabled = true;
  Ref<RacePosition> racePosition;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace rv::race
