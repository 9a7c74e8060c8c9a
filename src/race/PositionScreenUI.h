#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/racing/RacePosition.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace rv::race {

/// How a position display shows the place.
enum class type { Image = 0, Text = 1 };

/// Shows its car's current place on the race screen, as a sprite per place or as "1st", "2nd" ...
class PositionScreenUI : public Component {
  RV_COMPONENT(PositionScreenUI)

 public:
  type index = type::Image;
  /// Receives the place sprite in image mode.
  Ref<Image> positionImage;
  /// Sprite names: place 1 at entry 0, place 2 at entry 1, and so on.
  std::vector<std::string> raceSprites;
  /// Receives the place text in text mode.
  Ref<Text> textUI;
  bool textEndingEnabled = true;
  /// The position component on this car.
  Ref<RacePosition> racePosition;

  /// "st", "nd", "rd" or "th" for a 1-based place, decided on its decimal digits (11th, 21st, 112th).
  static const char* OrdinalEnding(int place);
  /// The 1-based place, with its ending when `withEnding`.
  static std::string PlaceText(int place, bool withEnding);
  /// The error logged (every frame) while an object has no position component.
  static void LogMissingPosition(const char* display, const GameObject& object);

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace rv::race
