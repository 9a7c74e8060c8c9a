/*
 * Maps difficulties to their names and back, and holds the one set of driving choices shared by
 * the whole run.
 */
#include "progress/DrivingChoices.h"

namespace rv::progress {

const char* DifficultyName(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::Easy:
      return "easy";
    case Difficulty::Hard:
      return "hard";
    case Difficulty::Normal:
      break;
  }
  return "normal";
}

std::optional<Difficulty> DifficultyFromName(std::string_view name) {
  // Comparing with DifficultyName keeps both directions in step; the match is exact, so "Easy"
  // finds nothing.
  for (Difficulty d : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard}) {
    if (name == DifficultyName(d)) {
      return d;
    }
  }
  return std::nullopt;
}

DrivingChoices& DrivingChoices::Current() {
  static DrivingChoices current;
  return current;
}

}  // namespace rv::progress
