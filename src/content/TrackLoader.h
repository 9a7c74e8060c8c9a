#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/TrackLayout.h"

namespace rv::content {

/// How many tracks the game ships: data/tracks/level1.json to level10.json.
inline constexpr int kTrackCount = 10;

/// A track read from its file. `error` is empty when the file was sound; otherwise it reads
/// "FILE: FIELD: what is wrong" and `track` must not be used.
struct TrackLoadResult {
  TrackLayout track;
  std::string error;
  bool ok() const { return error.empty(); }
};

/// A track file is one JSON object. Distances are metres along the centre line from the finish line
/// (negative: counted back from it); "lateral" is metres to the driver's right of the line.
///   "name": text, "difficulty": 1..10, "width": metres (8..30), "barriers": true|false (default true)
///   "centreLine": [{"x", "z", optional "y", optional "width"}, ...]  4..400 points of a closed loop,
///       the first at the finish line, the last joining the first by itself (do not repeat it)
///   "checkpoints": [{"distance" or "fraction", optional "crossed": true}, ...]  8..32, in driving order,
///       10 m apart or more; "crossed" arms the finish line. From each checkpoint to the next (the last
///       to the first round through the finish line, and from the back of the grid to the first) the
///       road never points more than 60 degrees away from the checkpoint's direction
///   "markers": [distance, ...]  chime gates, before the marker reset
///   "markerReset", "checkpointReset": distance, between the last checkpoint and the back of the grid
///   "grid": [{"distance" (< 0), "lateral"}, ...]  six slots, pole first, on the straight behind the line
///   "cameraPoints": [{"distance", "lateral", "height"}, ...]  2..32
///   "scenery": [{"kind", "distance", "lateral", optional "scale", "yaw" (degrees), "every" and "to"
///       (a row of them from distance to "to")}, ...]
///
/// Reads one track file and checks everything a race relies on: types, ranges and counts, a closed
/// loop whose road never runs into itself or bends tighter than its width allows, checkpoints in
/// driving order, close enough together that a car following the road is never taken for one going
/// the wrong way, with one past half the lap arming the finish line, resets between the last
/// checkpoint and the grid, a grid of six behind the finish line. Every position comes from the
/// centre line, so whatever passes stands on (or, for scenery, beside) the road.
TrackLoadResult LoadTrack(const std::filesystem::path& file);

/// The same for JSON text in memory; `source` stands in for the file name in errors.
TrackLoadResult ParseTrack(std::string_view text, const std::string& source);

/// `dataDir`/tracks/level`level`.json.
std::filesystem::path TrackFile(const std::filesystem::path& dataDir, int level);

/// Every shipped track, level 1 first. On the first unsound file `error` names it and `tracks` is
/// empty: the start-up check that refuses to run a game with a broken track.
struct TrackSetResult {
  std::vector<TrackLayout> tracks;
  std::string error;
  bool ok() const { return error.empty(); }
};
TrackSetResult LoadAllTracks(const std::filesystem::path& dataDir);

/// Where the game's read-only content lives (the folder holding tracks/); not the saved-progress
/// folder. `error` says where it looked when nothing was found.
struct DataDirectoryResult {
  std::filesystem::path path;
  std::string error;
  bool ok() const { return error.empty(); }
};

/// Tries $RUSHVALE_GAME_DATA, then <exe dir>/data and <exe dir>/../data (the build tree links its
/// data/ there, for the game and for the test and benchmark programs one folder down), then the
/// installed share folder relative to the program (<exe dir>/../share/rushvale), so a prefix that is
/// moved whole still finds its data. A folder counts when it holds tracks/. A set but wrong
/// $RUSHVALE_GAME_DATA is an error rather than skipped: whoever set it meant that folder.
DataDirectoryResult FindDataDirectory();

/// The search with its inputs given (`environmentValue` may be null or empty for unset;
/// `installedFromExe` is the share folder relative to the program's folder, empty for none).
DataDirectoryResult FindDataDirectoryAmong(const char* environmentValue, const std::filesystem::path& exeDir,
                                           const std::filesystem::path& installedFromExe);

}  // namespace rv::content
