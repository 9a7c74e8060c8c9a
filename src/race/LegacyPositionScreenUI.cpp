/*
 * Shows the player's place as text, taken from the RacePosition on the same object. Start looks
 * that component up and Update tries again while it is missing, so it may be added later.
 */
#include "race/LegacyPositionScreenUI.h"

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Require.h"

namespace rv::race {

void LegacyPositionScreenUI::Start() {
  racePosition = GetComponent<RacePosition>();
  if (!racePosition) {
    PositionScreenUI::LogMissingPosition(kTypeName, gameObject());
  }
}

void LegacyPositionScreenUI::Update() {
  if (!racePosition) {
    racePosition = GetComponent<RacePosition>();
    if (!racePosition) {
      PositionScreenUI::LogMissingPosition(kTypeName, gameObject());
      return;
    }
  }
  if (index == type::Image) {
    if (static_cast<int>(raceTextures.size()) < racePosition->RacerCount()) {
      Log::Error("LegacyPositionScreenUI on '" + gameObject().Name() + "': not enough textures (" +
                 std::to_string(raceTextures.size()) + ") for " + std::to_string(racePosition->RacerCount()) +
                 " racers");
    }
    return;
  }
  // Required only here, past the image mode's return, so a display in image mode can leave textUI
  // unset.
  Text* label = &Require(textUI, kTypeName, "textUI");
  // CurrentPosition counts from 0, so the leader's 0 becomes place 1.
  label->text = PositionScreenUI::PlaceText(racePosition->CurrentPosition() + 1, textEndingEnabled);
}

}  // namespace rv::race
