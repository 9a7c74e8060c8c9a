#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rv {

/// A calendar date and time of day, in local time, to the second.
struct LocalDateTime {
  int year = 1970;
  int month = 1;  ///< 1 to 12
  int day = 1;    ///< 1 to 31
  int hour = 0;   ///< 0 to 23
  int minute = 0;
  int second = 0;

  /// Seconds since 1970-01-01T00:00:00 of the same (local) calendar; handy for differences.
  std::int64_t SecondsSinceEpoch() const;
  static LocalDateTime FromSecondsSinceEpoch(std::int64_t seconds);
  /// "YYYY-MM-DDTHH:MM:SS".
  std::string ToIso() const;
  /// Strict "YYYY-MM-DDTHH:MM:SS" with a real calendar date; nullopt otherwise.
  static std::optional<LocalDateTime> ParseIso(std::string_view text);
  bool operator==(const LocalDateTime&) const = default;
};

/// The local date and time the game sees. By default it follows the machine's clock; once set (by a
/// session script or a test) it starts from that moment and runs on with the engine's real frame time,
/// so headless runs see a repeatable calendar.
class LocalClock {
 public:
  LocalDateTime Now() const;
  void Set(const LocalDateTime& when);
  /// Moves the clock on (negative values move it back).
  void Advance(double seconds);
  /// Called by the engine with each frame's real time.
  void Tick(double realSeconds);
  bool IsSimulated() const { return simulated_; }

 private:
  bool simulated_ = false;
  // Whole seconds apart from the fraction: at 1.7e9 s a double cannot add up 1/60 s steps exactly.
  std::int64_t simulatedBase_ = 0;
  double simulatedElapsed_ = 0.0;
  double offsetSeconds_ = 0.0;  // Advance() on the machine's clock
};

}  // namespace rv
