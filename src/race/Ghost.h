#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv {
class Transform;
}  // namespace rv

namespace rv::race {

/// A track's best lap as the player drove it: where the car was and where it pointed, 30 times a
/// second of race time from the moment the lap began.
struct GhostLap {
  struct Sample {
    glm::vec3 position{0.0f};
    float heading = 0.0f;  ///< radians about the up axis, 0 along +Z
  };
  static constexpr double kSampleSeconds = 1.0 / 30.0;
  static constexpr const char* kExtension = ".rvg";
  /// More samples than a lap of half an hour: a larger count is a damaged file.
  static constexpr std::size_t kMaxSamples = 30 * 60 * 30;

  int level = 0;
  /// Garage position of the car that drove it (its look).
  int car = 1;
  float lapSeconds = 0.0f;
  std::vector<Sample> samples;

  /// "<directory>/ghost-level<N>.rvg".
  static std::string PathFor(const std::string& directory, int level);
  /// Written through a temporary file renamed over `path`. "" or the error.
  std::string Save(const std::string& path) const;
  /// "" when `path` held a sound lap of `level`, else what is wrong (a missing file says "absent").
  /// A lap quicker than `shortestSeconds` (the track driven at the top speed of the fastest car)
  /// cannot have been driven and is refused: it would stand as the best lap for ever.
  static std::string Load(const std::string& path, int level, GhostLap& out, float shortestSeconds = 0.0f);
  /// The same for a ghost file's bytes.
  static std::string Decode(std::string_view bytes, int level, GhostLap& out, float shortestSeconds = 0.0f);
  /// Where the lap was `seconds` into it (held at either end).
  Sample At(double seconds) const;
  /// A car's heading as a sample keeps it.
  static float HeadingOf(const Transform& t);
};

/// The race clock's time, which the ghost laps are timed by; 0 before it runs or without one.
double RaceClockSeconds(World& world);
/// A lap time as the log gives it: "12.34 s".
std::string LapText(float seconds);

/// The translucent car that drives the track's best lap. It waits at the line until the player
/// starts a lap and then drives the lap from its start, every lap again. It has no collider, so it
/// passes through everything and the race never feels it.
class Ghost : public Component {
  RV_COMPONENT(Ghost)

 public:
  GhostLap lap;

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void Place(double seconds);

  int seenLap_ = 0;
  double lapStartedAt_ = 0.0;
};

}  // namespace rv::race
