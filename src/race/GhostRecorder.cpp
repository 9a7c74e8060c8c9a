/*
 * Samples the player's car at fixed intervals during a lap and, whenever the session's lap count
 * changes, decides whether the lap just ended becomes the new best. The count is checked before
 * sampling, so on the crossing frame the old lap is judged and cleared first, and the pose taken
 * then opens the new one.
 */
#include "race/GhostRecorder.h"

#include <filesystem>
#include <system_error>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "race/RaceSession.h"
#include "race/RacerSlots.h"

namespace rv::race {

void GhostRecorder::LateUpdate() {
  const int laps = RaceSession::In(world()).LapsOf(RacerSlots::kPlayer);
  const double now = RaceClockSeconds(world());
  if (laps != seenLap_) {
    const int ended = seenLap_;
    seenLap_ = laps;
    // Only a lap from one crossing to the next counts: the run from the grid to the line is not one.
    if (ended >= 1 && laps == ended + 1 && !current_.samples.empty()) {
      current_.lapSeconds = static_cast<float>(now - lapStartedAt_);
      if (current_.lapSeconds < shortestSeconds) {
        Log::Warning("Ghost lap not kept: " + LapText(current_.lapSeconds) +
                     " is quicker than the fastest car can drive the track");
      } else if (bestSeconds <= 0.0f || current_.lapSeconds < bestSeconds) {
        // The time to beat moves even when nothing is written or the save fails, so later laps are
        // measured against this one.
        bestSeconds = current_.lapSeconds;
        if (!directory.empty()) {
          const std::string path = GhostLap::PathFor(directory, level);
          std::error_code ec;
          std::filesystem::create_directories(directory, ec);
          if (std::string error = current_.Save(path); !error.empty()) {
            Log::Error("Ghost lap not saved: " + path + ": " + error);
          } else {
            Log::Info("Ghost lap saved: level " + std::to_string(level) + ", " +
                      LapText(current_.lapSeconds));
          }
        }
      }
    }
    current_ = GhostLap();
    current_.level = level;
    current_.car = car;
    lapStartedAt_ = now;
    nextSample_ = 0.0;
  }
  GameObject* racer = player.Get();
  if (seenLap_ < 1 || racer == nullptr) {
    return;
  }
  // Sample i stands for i * kSampleSeconds into the lap: a long frame repeats the same pose rather
  // than leaving a gap. The tiny allowance absorbs rounding in the summed times.
  while (now - lapStartedAt_ + 1e-9 >= nextSample_ && current_.samples.size() < GhostLap::kMaxSamples) {
    current_.samples.push_back({racer->transform().Position(), GhostLap::HeadingOf(racer->transform())});
    nextSample_ += GhostLap::kSampleSeconds;
  }
}

}  // namespace rv::race
