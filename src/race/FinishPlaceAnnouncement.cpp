/*
 * Turns the stored finishing place into a line of text once, when the completion screen starts.
 */
#include "race/FinishPlaceAnnouncement.h"

#include <array>
#include <stdexcept>

#include "progress/ProgressKeys.h"

namespace rv::race {

void FinishPlaceAnnouncement::Start() {
  static constexpr std::array<const char*, 6> kTexts = {"You Finish 1st", "You Finish 2nd", "You Finish 3rd",
                                                        "You Finish 4th", "You Finish 5th", "You Finish 6th"};
  Text* label = Result.Get();
  if (label == nullptr) {
    throw std::runtime_error("finishwe has no Result label");
  }
  const int p = progress::kPlayerPosition.Get(0);
  // Places count from 0, so a stored 2 reads "You Finish 3rd". The range is checked before the
  // cast, which would turn a negative place into a huge index.
  label->text = (p >= 0 && p < static_cast<int>(kTexts.size())) ? kTexts[static_cast<std::size_t>(p)]
                                                                : "Position Unknown";
}

}  // namespace rv::race
