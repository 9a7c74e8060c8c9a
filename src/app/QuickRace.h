#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Game.h"

namespace rv::app {

class GameView;

/// What a quick race (`--race-now`) reports when it ends.
struct QuickRaceResult {
  struct Racer {
    int slot = 0;
    std::string tag;
    std::string name;
    float finishTime = 0.0f;  ///< as recorded at the third counted crossing, or as the clock estimates it
    bool estimated = false;   ///< the car had not finished when the player did
    int laps = 0;             ///< counted crossings of the finish line
    int checkpointsPassed = 0;
    int checkpointsOutOfOrder = 0;
    int rescues = 0;             ///< times put back on the road
    int rightings = 0;           ///< times set back on its wheels where it lay
    float rolledSeconds = 0.0f;  ///< time spent tipped past 60 degrees
    float courseMetres = 0.0f;   ///< ground gained along the course since the start
    float courseLeft = 0.0f;     ///< what an unfinished car still had to drive when its time was estimated
  };

  bool finished = false;  ///< the completion screen opened before the time limit
  int level = 1;
  int car = 1;
  /// The field raced against: "easy", "normal" or "hard".
  std::string difficulty = "normal";
  std::uint64_t seed = 1;
  int place = 0;  ///< 1-based finishing place of the player; 0 when the race did not finish
  int laps = 0;   ///< laps round the track: one fewer than the counted crossings that end the race
  float raceTime = 0.0f;
  std::vector<Racer> racers;  ///< slot order, the player first
  /// Metres from the player's grid place to the finish of the race, along the course.
  float courseLength = 0.0f;
  /// Frames on which the player was shown the wrong-way text, and the wrong-way image.
  long wrongWayFrames = 0;
  long wrongWayImageFrames = 0;
  double simulatedSeconds = 0.0;
  double wallSeconds = 0.0;
  /// The recording the race was kept as; "" when none was (no data directory), shown as null.
  std::string replay;

  /// What drawing every frame cost, when the race was drawn (medians over the race's frames).
  struct Drawing {
    std::string mode;  ///< "offscreen" or "window"
    int width = 0;
    int height = 0;
    std::string quality;  ///< the graphics preset: "low", "medium" or "high"
    /// The pixels the 3D view was drawn at (fewer than the window's at low quality; medians).
    int viewWidth = 0;
    int viewHeight = 0;
    long frames = 0;
    double frameMs = 0.0;          ///< one whole frame: the game's step, the drawing and the swap
    double framesPerSecond = 0.0;  ///< 1000 / frameMs
    double worstFrameMs = 0.0;     ///< the 95th percentile
    double meanFrameMs = 0.0;
    double slowestFrameMs = 0.0;
    double gameMs = 0.0;     ///< the game's own step (physics, components)
    double drawMs = 0.0;     ///< drawing and presenting, the GL driver included
    double prepareMs = 0.0;  ///< the renderer's own CPU work: culling, sorting, the draw list
    double uiMs = 0.0;       ///< the interface's CPU work: layout, text, its quads
    /// CPU time of the game's own thread for the whole frame (the wall times above include waits):
    /// the step, the draw lists and the driver's vertex work and binning done on that thread.
    double cpuMs = 0.0;
    /// CPU time of every thread of the process for the frame, the rasteriser's threads included.
    double processCpuMs = 0.0;
    int triangles = 0;
    int drawCalls = 0;
    /// The programs' warm-up before the race, as its loading screen does it a share a frame: all
    /// of it, and its slowest share (what it adds to one frame of the loading screen at most).
    double warmUpMs = 0.0;
    double warmUpStepMs = 0.0;
    /// The whole times of the race's first frames (at most kFirstFrames), in order: the countdown,
    /// where a driver compiling its programs at their first draws shows as a stutter.
    std::vector<double> firstFramesMs;
    static constexpr std::size_t kFirstFrames = 30;
  };
  std::optional<Drawing> drawing;
};

/// Where a quick race's set-up and frame times come from instead of a fresh race (a playback).
struct QuickRaceSource {
  /// Enters the race; false when it could not be.
  std::function<bool()> prepare;
  /// Before frame `frame`: sets its real seconds; false when there are no more frames.
  std::function<bool(long frame, double& seconds)> nextFrame;
};

/// Runs one race from the grid to the completion screen, `level` 1 to 10 with garage car `car` (and
/// `laps` laps, 0 for the level's own), at
/// 1/fps of simulated time a frame, for at most `limitSeconds` of simulated time.
/// With `view`, every frame is drawn into it as well, and `drawing` says what that cost. A race whose
/// `stop` flag is set (by a signal handler) ends after the frame it is in, unfinished.
QuickRaceResult RunQuickRace(Game& game, int level, int car, std::uint64_t seed, bool autopilot, int fps,
                             double limitSeconds, GameView* view = nullptr, const std::string& viewMode = {},
                             const volatile std::sig_atomic_t* stop = nullptr,
                             const QuickRaceSource* source = nullptr, bool handDrive = false, int laps = 0);

/// Chooses the car and level as the level screen would, asks for a race of `laps` laps (0: the level's
/// own) and loads the race scene now.
bool PrepareQuickRace(Game& game, int level, int car, bool autopilot, bool handDrive = false, int laps = 0);

/// One line of JSON.
std::string QuickRaceJson(const QuickRaceResult& result);

}  // namespace rv::app
