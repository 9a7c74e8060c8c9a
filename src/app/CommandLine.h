#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rv::app {

/// What the player (or a script, or CI) asked for on the command line.
struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::string script;
  std::string dataDir;  ///< empty: RUSHVALE_DATA_DIR, then the XDG default
  std::string scene;    ///< empty: build position 0
  std::string logFile;
  std::uint64_t seed = 1;
  int fps = 60;
  /// --fps was given: in a window it caps the frames in place of the frame cap in the settings.
  bool fpsGiven = false;
  /// --quality: the graphics preset of this run ("low", "medium", "high"); empty: the settings'.
  std::string quality;
  bool raceNow = false;
  bool autopilot = false;
  bool handDrive = false;
  int level = 1;
  int car = 1;
  /// --difficulty: the field of this run's races ("easy", "normal", "hard"); empty: the settings'.
  std::string difficulty;
  /// --auto-accelerate, --steering-assist: the driving assists on for this run's races.
  bool autoAccelerate = false;
  bool steeringAssist = false;
  /// --laps: counted crossings that end a quick race; 0 races the level's own.
  int laps = 0;
  bool fullscreen = false;
  bool testTrack = false;
  int width = 1280;
  int height = 720;
  /// --width or --height was given: it wins over the size in the settings file for this run.
  bool sizeGiven = false;
  bool noVsync = false;
  /// With --race-now --headless: draw every frame, "offscreen" or into a "window", and report
  /// what drawing cost. Empty: nothing is drawn.
  std::string render;
  /// --replay FILE: play that recording back (headless: check it and print the race's JSON).
  std::string replay;
  /// --sound-file FILE: a headless run's sound, rendered frame by frame, written there as a WAVE file.
  std::string soundFile;
  /// --exit-after-first-frame: start as asked, run (and, with a window, draw) one frame, print when
  /// it was done and what it cost, and end: how long the game takes to start.
  bool exitAfterFirstFrame = false;
  /// --exit-after-frames N: start as a player does, in a window, run and draw N frames as the game
  /// runs them, print each one's time and end: how evenly the game starts.
  int exitAfterFrames = 0;
};

struct ParseResult {
  Options options;
  std::string error;  ///< empty when the command line made sense
};

/// Reads argv (without argv[0]). Every value is checked here, so the rest of the game never sees a
/// nonsensical one.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

/// The text of --help.
std::string HelpText();

}  // namespace rv::app
