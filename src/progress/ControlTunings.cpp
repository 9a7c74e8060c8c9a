/*
 * Turns the steering settings into one line of text and back. FromText accepts a text only as a
 * whole: six fields, nothing after them, each within its range. Otherwise the caller gets nothing
 * rather than partly read tunings.
 */
#include "progress/ControlTunings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace rv::progress {

std::string ControlTunings::Text() const {
  char calibration[64];
  // %a writes the double in hexadecimal, so no bit is lost to decimal rounding; strtod reads that
  // form back in FromText.
  std::snprintf(calibration, sizeof calibration, "%a", tiltCalibration);
  return std::to_string(steeringSensitivity) + ' ' + std::to_string(stickDeadZone) + ' ' +
         std::to_string(stickSensitivity) + ' ' + std::to_string(tiltDeadZone) + ' ' +
         std::to_string(tiltSensitivity) + ' ' + calibration;
}

std::optional<ControlTunings> ControlTunings::FromText(std::string_view text) {
  std::istringstream in{std::string(text)};
  ControlTunings t;
  std::string calibration;
  if (!(in >> t.steeringSensitivity >> t.stickDeadZone >> t.stickSensitivity >> t.tiltDeadZone >>
        t.tiltSensitivity >> calibration)) {
    return std::nullopt;
  }
  std::string rest;
  if (in >> rest) {
    return std::nullopt;
  }
  char* end = nullptr;
  t.tiltCalibration = std::strtod(calibration.c_str(), &end);
  // Written as !(x <= 1.0) so that NaN, which strtod accepts and which fails every ordered
  // comparison, is refused as well.
  if (end == calibration.c_str() || *end != '\0' || !(std::abs(t.tiltCalibration) <= 1.0)) {
    return std::nullopt;
  }
  auto within = [](int v, int low, int high) { return v >= low && v <= high; };
  if (!within(t.steeringSensitivity, kMinSensitivity, kMaxSensitivity) ||
      !within(t.stickDeadZone, 0, kMaxStickDeadZone) ||
      !within(t.stickSensitivity, kMinSensitivity, kMaxSensitivity) ||
      !within(t.tiltDeadZone, 0, kMaxTiltDeadZone) ||
      !within(t.tiltSensitivity, kMinSensitivity, kMaxSensitivity)) {
    return std::nullopt;
  }
  return t;
}

}  // namespace rv::progress
