#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv::app {

/// What --exit-after-first-frame (and --exit-after-frames) prints: when the first frame was done and what the process had
/// spent by then. The clock is CLOCK_MONOTONIC, the one a caller reads just before it starts the
/// program, so that exec to first frame is a subtraction and the program's own exit is left out.
class FirstFrameReport {
 public:
  /// The monotonic clock as main began (the dynamic loader's work lies before it).
  static void MarkMain();
  /// One JSON line for the frame just run (and, when `drawn`, drawn to the end).
  static std::string Json(const std::string& scene, bool drawn);
  /// Milliseconds on that clock since main began.
  static double MillisecondsSinceMain();
  /// What --exit-after-frames prints: each frame's time from the end of the one before (the first's
  /// from main), given when each ended (MillisecondsSinceMain), and the scene at the end.
  static std::string FramesJson(const std::string& scene, const std::vector<double>& frameEnds);

 private:
  static std::int64_t mainNs_;
};

}  // namespace rv::app
