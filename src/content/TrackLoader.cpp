#include "content/TrackLoader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "content/JsonChecks.h"

namespace rv::content {

namespace {

using nlohmann::json;

constexpr double kMinWidth = 8.0;
constexpr double kMaxWidth = 30.0;
constexpr double kMaxCoordinate = 5000.0;
constexpr double kMaxHeight = 500.0;
constexpr std::size_t kMinControlPoints = 4;
constexpr std::size_t kMaxControlPoints = 400;
constexpr double kMinPointSpacing = 1.0;
constexpr double kMinLap = 300.0;
constexpr double kMaxLap = 10000.0;
// The inside edge of the tightest bend keeps at least this radius, so the road and its barrier
// never fold over themselves.
constexpr double kInsideEdgeRadius = 3.0;
// Between two stretches of road that are not neighbours: two barriers and a verge.
constexpr double kRoadClearance = 4.0;
// Stretches closer than this many road widths along the line are neighbours, not a crossing.
constexpr double kNeighbourWidths = 3.0;
constexpr std::size_t kMinCheckpoints = 8;
constexpr std::size_t kMaxCheckpoints = 32;
// Checkpoint triggers closer than this could be entered together.
constexpr double kCheckpointSpacing = 10.0;
// The race says "wrong way" once the player's car points more than 90 degrees away from the last
// numbered checkpoint it passed, and keeps comparing with that one until the next. Holding the road
// within this of each checkpoint's direction all the way to the next leaves a car that follows the
// road, even one sliding wide or turned across it in a bend, well clear of that.
constexpr double kMaxCheckpointTurnDegrees = 60.0;
constexpr double kResetRoom = 2.0;
constexpr std::size_t kMaxMarkers = 64;
constexpr std::size_t kGridSlots = 6;
constexpr double kCarHalfWidth = 1.5;
constexpr double kGridSlotSpacing = 4.5;
// Every car is put on the grid facing the finish line's way, so the grid must stand on a straight.
constexpr double kGridStraightDegrees = 10.0;
constexpr std::size_t kMinCameraPoints = 2;
constexpr std::size_t kMaxCameraPoints = 32;
constexpr double kMaxCameraLateral = 300.0;
constexpr double kMaxCameraHeight = 100.0;
constexpr double kSceneryClearance = 2.0;
constexpr std::size_t kMaxSceneryItems = 2000;
constexpr double kMaxSceneryScale = 20.0;
constexpr double kMinSceneryEvery = 2.0;
constexpr std::size_t kMaxNameLength = 64;
constexpr std::array<const char*, 8> kSceneryKinds = {"tree",       "pine",  "rock", "house",
                                                      "grandstand", "tyres", "cone", "sign"};

constexpr double kPi = 3.14159265358979323846;

// The checks every data file shares: a fault is reported as "FILE: FIELD: what is wrong".
using json_checks::Fail;
using json_checks::Failure;
using json_checks::Item;
using json_checks::Key;
using json_checks::ListAt;
using json_checks::Num;
using json_checks::Number;
using json_checks::NumberIn;
using json_checks::ObjectAt;
using json_checks::OnlyFields;
using json_checks::Optional;
using json_checks::Required;

std::string Tenth(double v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

double OptionalNumberIn(const json& object, const std::string& path, const char* key, double least,
                        double most, double fallback) {
  const json* v = Optional(object, key);
  return v == nullptr ? fallback : NumberIn(*v, Key(path, key), least, most);
}

bool Flag(const json& v, const std::string& path) {
  if (!v.is_boolean()) {
    Fail(path, "must be true or false");
  }
  return v.get<bool>();
}

// --- the centre line ---

std::vector<float> ReadCentreLine(const json& root, TrackLayout& t) {
  const json& points =
      ListAt(Required(root, "", "centreLine"), "centreLine", kMinControlPoints, kMaxControlPoints);
  std::vector<float> widths;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string path = Item("centreLine", i);
    const json& p = ObjectAt(points[i], path);
    OnlyFields(p, path, {"x", "y", "z", "width"});
    glm::vec3 at(NumberIn(Required(p, path, "x"), Key(path, "x"), -kMaxCoordinate, kMaxCoordinate),
                 OptionalNumberIn(p, path, "y", -kMaxHeight, kMaxHeight, 0.0),
                 NumberIn(Required(p, path, "z"), Key(path, "z"), -kMaxCoordinate, kMaxCoordinate));
    widths.push_back(
        static_cast<float>(OptionalNumberIn(p, path, "width", kMinWidth, kMaxWidth, t.roadWidth)));
    if (i > 0 && glm::length(at - t.controlPoints.back()) < kMinPointSpacing) {
      Fail(path, "lies within " + Num(kMinPointSpacing) + " m of the point before it");
    }
    t.controlPoints.push_back(at);
  }
  if (glm::length(t.controlPoints.back() - t.controlPoints.front()) < kMinPointSpacing) {
    Fail(Item("centreLine", points.size() - 1),
         "lies within " + Num(kMinPointSpacing) +
             " m of centreLine[0]: the loop closes by itself, so do not repeat the first point");
  }
  return widths;
}

void CheckRoadShape(const TrackLayout& t) {
  if (t.lapLength < kMinLap || t.lapLength > kMaxLap) {
    Fail("centreLine", "makes a lap of " + Tenth(t.lapLength) + " m; a lap must be between " + Num(kMinLap) +
                           " and " + Num(kMaxLap) + " m");
  }
  // The tightest offender is the one worth reporting: fixing it usually fixes its neighbours.
  const TrackLayout::Sample* worst = nullptr;
  double worstShortfall = 0.0;
  for (const TrackLayout::Sample& s : t.centreLine) {
    double radius = std::abs(s.curvature) > 1e-9 ? 1.0 / std::abs(s.curvature) : 1e9;
    double shortfall = (s.width * 0.5 + kInsideEdgeRadius) - radius;
    if (shortfall > worstShortfall) {
      worstShortfall = shortfall;
      worst = &s;
    }
  }
  if (worst != nullptr) {
    Fail("centreLine", "bends too tightly near distance " + Tenth(worst->distance) + " (radius " +
                           Tenth(1.0 / std::abs(worst->curvature)) + " m; a road " + Num(worst->width) +
                           " m wide needs at least " + Tenth(worst->width * 0.5 + kInsideEdgeRadius) + ")");
  }
  // Measured level: a road may not pass over itself either, since nothing builds bridges. Samples
  // are sorted into square cells as wide as the largest distance that can fail, so each is held
  // against its own and the eight neighbouring cells only; the pair reported is the one a test of
  // every pair in order would meet first.
  const std::size_t n = t.centreLine.size();
  float widest = 0.0f;
  for (const TrackLayout::Sample& s : t.centreLine) {
    widest = std::max(widest, s.width);
  }
  const double cell = static_cast<double>(widest) + kRoadClearance;
  auto cellOf = [cell](const TrackLayout::Sample& s) {
    return std::pair<long long, long long>(static_cast<long long>(std::floor(s.position.x / cell)),
                                           static_cast<long long>(std::floor(s.position.z / cell)));
  };
  std::map<std::pair<long long, long long>, std::vector<std::size_t>> cells;
  for (std::size_t i = 0; i < n; ++i) {
    cells[cellOf(t.centreLine[i])].push_back(i);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const TrackLayout::Sample& a = t.centreLine[i];
    const auto [cx, cz] = cellOf(a);
    std::size_t first = n;
    double firstApart = 0.0;
    double firstNeeded = 0.0;
    for (long long dx = -1; dx <= 1; ++dx) {
      for (long long dz = -1; dz <= 1; ++dz) {
        auto found = cells.find({cx + dx, cz + dz});
        if (found == cells.end()) {
          continue;
        }
        for (std::size_t j : found->second) {
          if (j <= i || j >= first) {
            continue;
          }
          const TrackLayout::Sample& b = t.centreLine[j];
          const double along =
              std::min<double>(b.distance - a.distance, t.lapLength - (b.distance - a.distance));
          if (along <= kNeighbourWidths * std::max(a.width, b.width)) {
            continue;
          }
          const double apart =
              glm::length(glm::vec2(a.position.x - b.position.x, a.position.z - b.position.z));
          const double needed = (a.width + b.width) * 0.5 + kRoadClearance;
          if (apart < needed) {
            first = j;
            firstApart = apart;
            firstNeeded = needed;
          }
        }
      }
    }
    if (first < n) {
      Fail("centreLine", "the road runs into itself near distances " + Tenth(a.distance) + " and " +
                             Tenth(t.centreLine[first].distance) + " (" + Tenth(firstApart) +
                             " m apart; at least " + Tenth(firstNeeded) + " needed)");
    }
  }
}

// --- what stands on the line ---

// A distance that may be counted back from the finish line: (-lap, lap) becomes [0, lap).
double LapDistance(const json& v, const std::string& path, const TrackLayout& t) {
  double d = Number(v, path);
  if (d <= -t.lapLength || d >= t.lapLength) {
    Fail(path, "must be between -" + Tenth(t.lapLength) + " and the lap length " + Tenth(t.lapLength));
  }
  return t.WrapDistance(static_cast<float>(d));
}

void ReadCheckpoints(const json& root, TrackLayout& t) {
  const json& list =
      ListAt(Required(root, "", "checkpoints"), "checkpoints", kMinCheckpoints, kMaxCheckpoints);
  double previous = 0.0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = Item("checkpoints", i);
    const json& c = ObjectAt(list[i], path);
    OnlyFields(c, path, {"distance", "fraction", "crossed"});
    const json* distance = Optional(c, "distance");
    const json* fraction = Optional(c, "fraction");
    if ((distance == nullptr) == (fraction == nullptr)) {
      Fail(path, "give either distance or fraction");
    }
    double d = 0.0;
    std::string field;
    if (distance != nullptr) {
      field = Key(path, "distance");
      d = Number(*distance, field);
      if (d <= 0.0 || d >= t.lapLength) {
        Fail(field, "must be between 0 and the lap length " + Tenth(t.lapLength));
      }
    } else {
      field = Key(path, "fraction");
      double f = Number(*fraction, field);
      if (f <= 0.0 || f >= 1.0) {
        Fail(field, "must be between 0 and 1");
      }
      d = f * t.lapLength;
    }
    if (d < previous + kCheckpointSpacing) {
      Fail(field, i == 0 ? "must be at least " + Num(kCheckpointSpacing) + " m past the finish line"
                         : "must be at least " + Num(kCheckpointSpacing) + " m past " +
                               Item("checkpoints", i - 1) + " at " + Tenth(previous));
    }
    previous = d;
    const json* crossed = Optional(c, "crossed");
    TrackLayout::Checkpoint cp;
    cp.distance = static_cast<float>(d);
    cp.position = t.PointAt(cp.distance);
    cp.forward = t.TangentAt(cp.distance);
    cp.armsFinish = crossed != nullptr && Flag(*crossed, Key(path, "crossed"));
    t.checkpoints.push_back(cp);
  }
  // Arming only in the first half would let a car turn round after it and count laps on the
  // short way back and forth over the line.
  const float half = t.lapLength * 0.5f;
  if (std::none_of(t.checkpoints.begin(), t.checkpoints.end(),
                   [&](const TrackLayout::Checkpoint& c) { return c.armsFinish && c.distance > half; })) {
    Fail("checkpoints", "no checkpoint past half the lap (" + Tenth(half) +
                            " m) arms the finish line; set \"crossed\" on one");
  }
}

// Returns the distance of the rearmost slot, in lap terms.
double ReadGrid(const json& root, TrackLayout& t) {
  const json& list = ListAt(Required(root, "", "grid"), "grid", kGridSlots, kGridSlots);
  std::vector<double> along;
  std::vector<double> across;
  const double halfLap = t.lapLength * 0.5;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = Item("grid", i);
    const json& slot = ObjectAt(list[i], path);
    OnlyFields(slot, path, {"distance", "lateral"});
    const std::string field = Key(path, "distance");
    double d = Number(Required(slot, path, "distance"), field);
    if (d >= 0.0 || d <= -halfLap) {
      Fail(field, "must be behind the finish line: between -" + Tenth(halfLap) + " and 0");
    }
    if (i > 0 && d > along.back()) {
      Fail(field, "must not stand ahead of " + Item("grid", i - 1) + ": the pole slot comes first");
    }
    const double room = t.WidthAt(static_cast<float>(d)) * 0.5 - kCarHalfWidth;
    double lateral = NumberIn(Required(slot, path, "lateral"), Key(path, "lateral"), -room, room);
    const double turn = std::acos(std::clamp<double>(
                            glm::dot(t.TangentAt(static_cast<float>(d)), t.finishForward), -1.0, 1.0)) *
                        180.0 / kPi;
    if (turn > kGridStraightDegrees) {
      Fail(field, "the road turns " + Tenth(turn) +
                      " degrees from the finish line's direction here; the grid needs " + "a straight");
    }
    for (std::size_t k = 0; k < along.size(); ++k) {
      if (std::hypot(d - along[k], lateral - across[k]) < kGridSlotSpacing) {
        Fail(path, "stands within " + Num(kGridSlotSpacing) + " m of " + Item("grid", k));
      }
    }
    along.push_back(d);
    across.push_back(lateral);
    t.grid.push_back(t.OffsetPointAt(static_cast<float>(d), static_cast<float>(lateral)));
  }
  return t.lapLength + along.back();
}

struct Turn {
  double degrees = 0.0;
  // Where the road points furthest away, metres along the lap (not wrapped).
  double distance = 0.0;
};

// How far the direction of travel strays from `forward` anywhere from `from` to `to` (to >= from;
// either may lie outside the lap). The greatest angle, not the net one: an S-bend that swings away
// and back nets nothing but points the car far off on the way.
Turn LargestTurn(const TrackLayout& t, const glm::vec3& forward, double from, double to) {
  Turn most{0.0, from};
  auto look = [&](double d) {
    const double degrees =
        std::acos(std::clamp<double>(glm::dot(t.TangentAt(static_cast<float>(d)), forward), -1.0, 1.0)) *
        180.0 / kPi;
    if (degrees > most.degrees) {
      most = {degrees, d};
    }
  };
  // Between samples the direction is interpolated, so the samples and the ends hold the extremes.
  const double step = t.lapLength / static_cast<double>(t.centreLine.size());
  for (double d = from; d < to; d += step) {
    look(d);
  }
  look(to);
  return most;
}

void CheckCheckpointTurns(const TrackLayout& t, double gridBack) {
  const std::size_t n = t.checkpoints.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TrackLayout::Checkpoint& c = t.checkpoints[i];
    const bool last = i + 1 == n;
    // The last checkpoint stays the one compared with round through the finish line and over the
    // grid, until checkpoint 1 of the next lap.
    const double to = last ? t.lapLength + t.checkpoints.front().distance : t.checkpoints[i + 1].distance;
    const Turn turn = LargestTurn(t, c.forward, c.distance, to);
    if (turn.degrees > kMaxCheckpointTurnDegrees) {
      Fail(Item("checkpoints", i), "the road turns " + Tenth(turn.degrees) + " degrees before " +
                                       Item("checkpoints", last ? 0 : i + 1) +
                                       (last ? " round through the finish line" : "") + " (at " +
                                       Tenth(t.WrapDistance(static_cast<float>(turn.distance))) +
                                       " m); at most " + Num(kMaxCheckpointTurnDegrees));
    }
  }
  // Before any checkpoint is passed the race compares with the first, from the grid on.
  const TrackLayout::Checkpoint& first = t.checkpoints.front();
  const Turn start = LargestTurn(t, first.forward, gridBack - t.lapLength, first.distance);
  if (start.degrees > kMaxCheckpointTurnDegrees) {
    Fail(Item("checkpoints", 0), "the road turns " + Tenth(start.degrees) +
                                     " degrees from its direction between the back of the grid and it (at " +
                                     Tenth(start.distance) + " m); at most " +
                                     Num(kMaxCheckpointTurnDegrees));
  }
}

// Returns where the marker reset stands.
double ReadResets(const json& root, TrackLayout& t, double gridBack) {
  const double last = t.checkpoints.back().distance;
  double markerReset = 0.0;
  for (const char* key : {"markerReset", "checkpointReset"}) {
    double d = LapDistance(Required(root, "", key), key, t);
    if (d < last + kResetRoom || d > gridBack - kResetRoom) {
      Fail(key, "must lie between the last checkpoint at " + Tenth(last) + " and the back of the grid at " +
                    Tenth(gridBack) + " (counting back from the finish line: " + Tenth(last - t.lapLength) +
                    " to " + Tenth(gridBack - t.lapLength) + ")");
    }
    const bool forMarkers = std::string(key) == "markerReset";
    (forMarkers ? t.markerReset : t.checkpointReset) = t.PointAt(static_cast<float>(d));
    if (forMarkers) {
      markerReset = d;
    }
  }
  return markerReset;
}

void ReadMarkers(const json& root, TrackLayout& t, double reset) {
  const json& list = ListAt(Required(root, "", "markers"), "markers", 0, kMaxMarkers);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = Item("markers", i);
    double d = Number(list[i], path);
    // Past the marker reset a gate would be shown again only after the player had gone through it.
    if (d <= 0.0 || d >= reset) {
      Fail(path, "must be between 0 and the marker reset at " + Tenth(reset));
    }
    t.markers.push_back(t.PointAt(static_cast<float>(d)));
  }
}

void ReadCameraPoints(const json& root, TrackLayout& t) {
  const json& list =
      ListAt(Required(root, "", "cameraPoints"), "cameraPoints", kMinCameraPoints, kMaxCameraPoints);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = Item("cameraPoints", i);
    const json& c = ObjectAt(list[i], path);
    OnlyFields(c, path, {"distance", "lateral", "height"});
    const float d = static_cast<float>(LapDistance(Required(c, path, "distance"), Key(path, "distance"), t));
    const double lateral =
        NumberIn(Required(c, path, "lateral"), Key(path, "lateral"), -kMaxCameraLateral, kMaxCameraLateral);
    const double height = NumberIn(Required(c, path, "height"), Key(path, "height"), 1.0, kMaxCameraHeight);
    TrackLayout::CameraPoint point;
    point.position =
        t.OffsetPointAt(d, static_cast<float>(lateral)) + glm::vec3(0.0f, static_cast<float>(height), 0.0f);
    point.lookAt = t.PointAt(d) + glm::vec3(0.0f, 1.0f, 0.0f);
    t.cameraPoints.push_back(point);
  }
}

void ReadScenery(const json& root, TrackLayout& t) {
  const json* given = Optional(root, "scenery");
  if (given == nullptr) {
    return;
  }
  const json& list = ListAt(*given, "scenery", 0, kMaxSceneryItems);
  const RoadLocator road(t);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = Item("scenery", i);
    const json& s = ObjectAt(list[i], path);
    OnlyFields(s, path, {"kind", "distance", "lateral", "scale", "yaw", "every", "to"});
    const json& kindValue = Required(s, path, "kind");
    if (!kindValue.is_string()) {
      Fail(Key(path, "kind"), "must be a string");
    }
    const std::string kind = kindValue.get<std::string>();
    if (std::none_of(kSceneryKinds.begin(), kSceneryKinds.end(), [&](const char* k) { return kind == k; })) {
      std::string known;
      for (const char* k : kSceneryKinds) {
        known += (known.empty() ? "" : ", ") + std::string(k);
      }
      Fail(Key(path, "kind"), "\"" + kind + "\" is not one of " + known);
    }
    const double from = LapDistance(Required(s, path, "distance"), Key(path, "distance"), t);
    const double lateral =
        NumberIn(Required(s, path, "lateral"), Key(path, "lateral"), -kMaxCameraLateral, kMaxCameraLateral);
    const double scale = OptionalNumberIn(s, path, "scale", 0.01, kMaxSceneryScale, 1.0);
    const double yaw = OptionalNumberIn(s, path, "yaw", -360.0, 360.0, 0.0) * kPi / 180.0;
    const json* every = Optional(s, "every");
    const json* to = Optional(s, "to");
    if ((every == nullptr) != (to == nullptr)) {
      Fail(path, "give both every and to, or neither");
    }
    double step = 1.0;
    double until = from;
    if (every != nullptr) {
      step = NumberIn(*every, Key(path, "every"), kMinSceneryEvery, t.lapLength);
      // A row may run on past the finish line: "to" is then beyond the lap length.
      until = NumberIn(*to, Key(path, "to"), from, from + t.lapLength);
    }
    for (double d = from; d <= until + 1e-6; d += step) {
      if (t.scenery.size() >= kMaxSceneryItems) {
        Fail("scenery", "places more than " + std::to_string(kMaxSceneryItems) + " items");
      }
      TrackLayout::SceneryItem item;
      item.kind = kind;
      item.position = t.OffsetPointAt(static_cast<float>(d), static_cast<float>(lateral));
      item.scale = static_cast<float>(scale);
      item.yaw = static_cast<float>(yaw);
      // Checked against the whole road, not just the stretch it was placed beside: an item put
      // outside one bend can land on the next.
      const TrackLayout::Location at = road.Locate(item.position);
      const double keep = t.WidthAt(at.distance) * 0.5 + kSceneryClearance;
      if (std::abs(at.lateral) < keep) {
        Fail(path, "the " + kind + " at distance " + Tenth(t.WrapDistance(static_cast<float>(d))) +
                       " stands on the road or its verge (" + Tenth(std::abs(at.lateral)) +
                       " m from the centre line near distance " + Tenth(at.distance) + "; keep it " +
                       Tenth(keep) + " m or more away)");
      }
      t.scenery.push_back(item);
    }
  }
}

TrackLayout Build(const json& root) {
  if (!root.is_object()) {
    Fail("(top level)", "must be an object");
  }
  OnlyFields(root, "",
             {"name", "difficulty", "width", "barriers", "centreLine", "checkpoints", "markers",
              "markerReset", "checkpointReset", "grid", "cameraPoints", "scenery"});
  TrackLayout t;
  const json& name = Required(root, "", "name");
  if (!name.is_string() || name.get<std::string>().empty() ||
      name.get<std::string>().size() > kMaxNameLength) {
    Fail("name", "must be a text of 1 to " + std::to_string(kMaxNameLength) + " characters");
  }
  t.name = name.get<std::string>();
  const json& difficulty = Required(root, "", "difficulty");
  if (!difficulty.is_number_integer()) {
    Fail("difficulty", "must be a whole number");
  }
  if (difficulty.get<long long>() < 1 || difficulty.get<long long>() > 10) {
    Fail("difficulty", "must be between 1 and 10");
  }
  t.difficulty = static_cast<int>(difficulty.get<long long>());
  t.roadWidth = static_cast<float>(NumberIn(Required(root, "", "width"), "width", kMinWidth, kMaxWidth));
  const json* barriers = Optional(root, "barriers");
  t.barriers = barriers == nullptr || Flag(*barriers, "barriers");

  const std::vector<float> widths = ReadCentreLine(root, t);
  t.SmoothCentreLine(widths);
  CheckRoadShape(t);
  ReadCheckpoints(root, t);
  const double gridBack = ReadGrid(root, t);
  CheckCheckpointTurns(t, gridBack);
  const double markerReset = ReadResets(root, t, gridBack);
  ReadMarkers(root, t, markerReset);
  ReadCameraPoints(root, t);
  ReadScenery(root, t);
  return t;
}

bool HoldsTracks(const std::filesystem::path& dir) {
  std::error_code ec;
  return !dir.empty() && std::filesystem::is_directory(dir / "tracks", ec);
}

}  // namespace

namespace {

TrackLoadResult BuildTrack(const json_checks::JsonFile& file, const std::string& source) {
  TrackLoadResult result;
  if (!file.error.empty()) {
    result.error = file.error;
    return result;
  }
  try {
    result.track = Build(file.root);
  } catch (const Failure& f) {
    result.track = TrackLayout();
    result.error = source + ": " + f.field + ": " + f.what;
  }
  return result;
}

}  // namespace

TrackLoadResult ParseTrack(std::string_view text, const std::string& source) {
  // Syntax errors and numbers too large for a double ("1e999") both come back as "not valid JSON".
  return BuildTrack(json_checks::ParseJsonText(text, source), source);
}

TrackLoadResult LoadTrack(const std::filesystem::path& file) {
  return BuildTrack(json_checks::ReadJsonFile(file), file.string());
}

std::filesystem::path TrackFile(const std::filesystem::path& dataDir, int level) {
  return dataDir / "tracks" / ("level" + std::to_string(level) + ".json");
}

TrackSetResult LoadAllTracks(const std::filesystem::path& dataDir) {
  TrackSetResult result;
  for (int level = 1; level <= kTrackCount; ++level) {
    TrackLoadResult one = LoadTrack(TrackFile(dataDir, level));
    if (!one.ok()) {
      return {{}, one.error};
    }
    result.tracks.push_back(std::move(one.track));
  }
  return result;
}

DataDirectoryResult FindDataDirectoryAmong(const char* environmentValue, const std::filesystem::path& exeDir,
                                           const std::filesystem::path& installedFromExe) {
  if (environmentValue != nullptr && *environmentValue != '\0') {
    std::filesystem::path chosen(environmentValue);
    if (HoldsTracks(chosen)) {
      return {chosen, {}};
    }
    return {{}, "RUSHVALE_GAME_DATA=" + chosen.string() + ": no tracks folder there"};
  }
  std::vector<std::filesystem::path> candidates;
  if (!exeDir.empty()) {
    candidates.push_back(exeDir / "data");
    candidates.push_back((exeDir.parent_path() / "data").lexically_normal());
    if (!installedFromExe.empty()) {
      candidates.push_back((exeDir / installedFromExe).lexically_normal());
    }
  }
  std::string tried;
  for (const std::filesystem::path& dir : candidates) {
    if (HoldsTracks(dir)) {
      return {dir, {}};
    }
    tried += (tried.empty() ? "" : ", ") + dir.string();
  }
  if (tried.empty()) {
    tried = "nowhere (the program's own path is unknown)";
  }
  return {{}, "no game data (a folder holding tracks/) found; looked in " + tried};
}

DataDirectoryResult FindDataDirectory() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
#ifdef RV_INSTALLED_DATA_FROM_BIN
  const std::filesystem::path installed(RV_INSTALLED_DATA_FROM_BIN);
#else
  const std::filesystem::path installed("../share/rushvale");
#endif
  return FindDataDirectoryAmong(std::getenv("RUSHVALE_GAME_DATA"),
                                ec ? std::filesystem::path() : exe.parent_path(), installed);
}

}  // namespace rv::content
