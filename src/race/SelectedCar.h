#pragma once

#include <string_view>

namespace rv::race {

/// The garage position of the car that races, as a race reads it when its scene is built (and the race
/// components of a scene put together by hand at their start-up).
struct SelectedCar {
  static constexpr int kGarageSize = 6;

  /// "SelectedPlayerCar" when it holds 1 to 6. Absent or anything else (a first run that skipped the
  /// garage, a damaged save) races with garage position 1 and logs a warning naming `reader`, rather
  /// than leaving the player without a car.
  static int GaragePosition(std::string_view reader);

  /// `given` when the scene builder handed the component its race's garage position (1 or more);
  /// 0 in a scene put together by hand, which reads the store as above.
  static int GivenOrStored(int given, std::string_view reader);
};

}  // namespace rv::race
