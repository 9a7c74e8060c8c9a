#pragma once

#include <array>
#include <string_view>

namespace rv::race {

/// The six racer slots of a race: slot 0 is the player's car, slots 1 to 5 the opponents. Every race
/// component tells the cars apart by the tag on the car's collider alone, so these tags are what the
/// scene must put on the colliders.
struct RacerSlots {
  static constexpr int kCount = 6;
  static constexpr int kPlayer = 0;
  static constexpr int kOpponents = 5;
  static constexpr std::string_view kPlayerTag = "PlayerCar";
  /// Tag of slot n at index n; index 0 is the player's.
  static constexpr std::array<std::string_view, kCount> kTags = {"PlayerCar", "enemyCar1", "enemyCar2",
                                                                 "enemyCar3", "enemyCar4", "enemyCar5"};
  /// The tag every numbered checkpoint object bears.
  static constexpr std::string_view kCheckpointTag = "checkPoints";

  /// The slot whose collider bears `tag`, or -1 for anything else.
  static constexpr int SlotOfTag(std::string_view tag) {
    for (int slot = 0; slot < kCount; ++slot) {
      if (kTags[static_cast<std::size_t>(slot)] == tag) {
        return slot;
      }
    }
    return -1;
  }
};

}  // namespace rv::race
