#pragma once

#include <cstdint>

namespace rv {

/// The engine's clocks for the current frame. Game time follows the time scale; real time does not.
struct TimeState {
  double time = 0.0;          ///< game seconds since start (stands still at time scale 0)
  double unscaledTime = 0.0;  ///< real seconds since start (simulated in headless runs)
  double fixedTime = 0.0;     ///< game time of the last physics step
  float deltaTime = 0.0f;     ///< game seconds of this frame (the fixed step inside a physics step)
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  float fixedDeltaTime = 1.0f / 60.0f;   ///< physics step, usually 1/60 s
  float maximumDeltaTime = 1.0f / 3.0f;  ///< a longer frame counts as this long, so the game slows instead
  std::uint64_t frameCount = 0;
  bool inFixedStep = false;
};

/// Read access for components, through the running engine.
class Time {
 public:
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static double GameTime();
  static double UnscaledTime();
  static double RealtimeSinceStartup() { return UnscaledTime(); }
  static float TimeScale();
  /// Negative values are refused (logged) and leave the scale as it was.
  static void SetTimeScale(float scale);
  static float FixedDeltaTime();
  static std::uint64_t FrameCount();
  static const TimeState& State();
};

}  // namespace rv
