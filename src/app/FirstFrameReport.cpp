/*
 * Times the start of the game and formats the result as single JSON lines. MarkMain stores one
 * monotonic reading, and later calls either report it raw or subtract it from a new one. It has to
 * run first, because the stored value starts at zero.
 */
#include "app/FirstFrameReport.h"

#include <sys/resource.h>

#include <ctime>
#include <nlohmann/json.hpp>

namespace rv::app {

namespace {

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double Milliseconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

}  // namespace

std::int64_t FirstFrameReport::mainNs_ = 0;

void FirstFrameReport::MarkMain() {
  mainNs_ = MonotonicNs();
}

std::string FirstFrameReport::Json(const std::string& scene, bool drawn) {
  // Read before anything else, so that gathering the usage and building the JSON are not counted.
  const std::int64_t now = MonotonicNs();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  nlohmann::ordered_json frame;
  frame["scene"] = scene;
  frame["drawn"] = drawn;
  frame["monotonicNs"] = now;
  frame["mainNs"] = mainNs_;
  frame["cpuMs"] = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
  nlohmann::ordered_json line;
  line["firstFrame"] = frame;
  return line.dump();
}

double FirstFrameReport::MillisecondsSinceMain() {
  return static_cast<double>(MonotonicNs() - mainNs_) / 1e6;
}

// Ends of 120, 136 and 153 ms give times of 120, 16 and 17, as before starts at zero, the moment
// of main.
std::string FirstFrameReport::FramesJson(const std::string& scene, const std::vector<double>& frameEnds) {
  nlohmann::ordered_json times = nlohmann::ordered_json::array();
  double before = 0.0;
  for (double end : frameEnds) {
    times.push_back(end - before);
    before = end;
  }
  nlohmann::ordered_json frames;
  frames["scene"] = scene;
  frames["frameMs"] = std::move(times);
  nlohmann::ordered_json line;
  line["frames"] = frames;
  return line.dump();
}

}  // namespace rv::app
