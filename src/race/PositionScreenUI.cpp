/*
 * Looks up the car's race position each frame and writes it to the one widget the mode selects.
 * Start and Update share the cached component reference; while it is empty, Update searches again
 * and skips drawing.
 */
#include "race/PositionScreenUI.h"

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Require.h"

namespace rv::race {

const char* PositionScreenUI::OrdinalEnding(int place) {
  const std::string digits = std::to_string(place);
  if (digits.size() >= 2) {
    // The last two digits are tested first: 112 ends in "12" and gives "th", while 21 falls
    // through to its last digit and gives "st".
    const std::string lastTwo = digits.substr(digits.size() - 2);
    if (lastTwo == "11" || lastTwo == "12" || lastTwo == "13") {
      return "th";
    }
  }
  switch (digits.back()) {
    case '1':
      return "st";
    case '2':
      return "nd";
    case '3':
      return "rd";
    default:
      return "th";
  }
}

std::string PositionScreenUI::PlaceText(int place, bool withEnding) {
  std::string text = std::to_string(place);
  if (withEnding) {
    text += OrdinalEnding(place);
  }
  return text;
}

void PositionScreenUI::LogMissingPosition(const char* display, const GameObject& object) {
  Log::Error(std::string(display) + " on '" + object.Name() + "': no RacePosition component on the object");
}

void PositionScreenUI::Start() {
  racePosition = GetComponent<RacePosition>();
  if (!racePosition) {
    LogMissingPosition(kTypeName, gameObject());
  }
}

void PositionScreenUI::Update() {
  if (!racePosition) {
    racePosition = GetComponent<RacePosition>();
    if (!racePosition) {
      LogMissingPosition(kTypeName, gameObject());
      return;
    }
  }
  // Counts from 0: place 0 picks sprite 0, or reads "1st" as text.
  const int place = racePosition->CurrentPosition();
  if (index == type::Image) {
    // Needs a sprite per racer, whatever the current place: 5 sprites for 6 racers logs every
    // frame and leaves the image unchanged.
    if (static_cast<int>(raceSprites.size()) < racePosition->RacerCount()) {
      Log::Error("PositionScreenUI on '" + gameObject().Name() + "': not enough sprites (" +
                 std::to_string(raceSprites.size()) + ") for " + std::to_string(racePosition->RacerCount()) +
                 " racers");
      return;
    }
    if (place < 0 || place >= static_cast<int>(raceSprites.size())) {
      throw std::runtime_error("PositionScreenUI: no sprite for place " + std::to_string(place));
    }
    Image* image = &Require(positionImage, kTypeName, "positionImage");
    image->sprite = raceSprites[static_cast<std::size_t>(place)];
    return;
  }
  // Required only in this mode, so image displays may leave it unset.
  Text* label = &Require(textUI, kTypeName, "textUI");
  label->text = PlaceText(place + 1, textEndingEnabled);
}

}  // namespace rv::race
