#include "content/TrackLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rv::content {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
// Half a car's width plus a little: the racing line never comes closer to an edge than this.
constexpr float kRacingLineMargin = 2.0f;
// Bends this tight or tighter send the racing line all the way to the inside.
constexpr double kRacingLineFullCutRadius = 40.0;
// The racing line looks this far either way along the road, so it drifts to the inside before a
// bend and back out after it instead of jumping at the bend's ends.
constexpr double kRacingLineLookMetres = 25.0;
constexpr double kRacingLineEaseMetres = 15.0;

glm::vec3 LevelRightOf(const glm::vec3& tangent) {
  glm::vec3 r = glm::cross(kUp, tangent);
  r.y = 0.0f;
  float len = glm::length(r);
  return len > 1e-6f ? r / len : glm::vec3(1.0f, 0.0f, 0.0f);
}

// Centripetal Catmull-Rom (Barry and Goldman's form): through p1 and p2, never looping or cusping
// however unevenly the control points are spaced, which matters for hand-placed tracks.
glm::dvec3 CatmullRom(const glm::dvec3& p0, const glm::dvec3& p1, const glm::dvec3& p2, const glm::dvec3& p3,
                      double u) {
  auto knot = [](const glm::dvec3& a, const glm::dvec3& b) {
    return std::max(std::sqrt(glm::length(b - a)), 1e-6);
  };
  const double t0 = 0.0;
  const double t1 = t0 + knot(p0, p1);
  const double t2 = t1 + knot(p1, p2);
  const double t3 = t2 + knot(p2, p3);
  const double t = t1 + (t2 - t1) * u;
  const glm::dvec3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
  const glm::dvec3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
  const glm::dvec3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
  const glm::dvec3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
  const glm::dvec3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
  return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

// The spline drawn finely enough that a polyline through it is the curve to well under a centimetre.
struct DenseLine {
  std::vector<glm::dvec3> points;
  std::vector<double> widths;
  std::vector<double> along;  // arc length at each point; the last point closes the loop

  double Length() const { return along.back(); }

  // The sampling asks for points a little apart in order along the lap: the segment found last, or
  // one of its neighbours, is nearly always the answer, and it is the one the binary search gives
  // (the last point at or before s).
  mutable std::size_t hint = 0;

  std::size_t SegmentAt(double s) const {
    const std::size_t last = along.size() - 2;
    std::size_t k = std::min(hint, last);
    if (!std::isnan(s)) {
      if (along[k] <= s) {
        // Forward while the next point is still at or before s; the last segment takes all beyond.
        for (int i = 0; i < 64; ++i, ++k) {
          if (k == last || s < along[k + 1]) {
            hint = k;
            return k;
          }
        }
      } else {
        // Back until a point at or before s; before the first point, the first segment.
        for (int i = 0; i < 64; ++i) {
          if (k == 0) {
            hint = 0;
            return 0;
          }
          --k;
          if (along[k] <= s) {
            hint = k;
            return k;
          }
        }
      }
    }
    auto it = std::upper_bound(along.begin(), along.end(), s);
    k = it == along.begin() ? 0 : static_cast<std::size_t>(it - along.begin()) - 1;
    hint = std::min(k, last);
    return hint;
  }
  double Wrap(double s) const {
    // fmod gives back a distance already inside the lap unchanged.
    if (s >= 0.0 && s < Length()) {
      return s;
    }
    s = std::fmod(s, Length());
    return s < 0.0 ? s + Length() : s;
  }
  glm::dvec3 PointAt(double s) const {
    s = Wrap(s);
    std::size_t k = SegmentAt(s);
    double span = along[k + 1] - along[k];
    double f = span > 0.0 ? (s - along[k]) / span : 0.0;
    return points[k] + (points[k + 1] - points[k]) * f;
  }
  double WidthAt(double s) const {
    s = Wrap(s);
    std::size_t k = SegmentAt(s);
    double span = along[k + 1] - along[k];
    double f = span > 0.0 ? (s - along[k]) / span : 0.0;
    return widths[k] + (widths[k + 1] - widths[k]) * f;
  }
};

DenseLine Densify(const std::vector<glm::vec3>& control, const std::vector<float>& widths,
                  float defaultWidth) {
  DenseLine line;
  const std::size_t n = control.size();
  auto p = [&](std::size_t i) { return glm::dvec3(control[i % n]); };
  auto w = [&](std::size_t i) {
    return widths.size() == n ? static_cast<double>(widths[i % n]) : static_cast<double>(defaultWidth);
  };
  for (std::size_t i = 0; i < n; ++i) {
    const glm::dvec3 p0 = p(i + n - 1), p1 = p(i), p2 = p(i + 1), p3 = p(i + 2);
    const int steps = std::max(8, static_cast<int>(std::ceil(glm::length(p2 - p1) / 0.25)));
    for (int k = 0; k < steps; ++k) {
      double u = static_cast<double>(k) / steps;
      line.points.push_back(CatmullRom(p0, p1, p2, p3, u));
      // Eased so that a change of width never puts a kink into the road's edge.
      double eased = u * u * (3.0 - 2.0 * u);
      line.widths.push_back(w(i) + (w(i + 1) - w(i)) * eased);
    }
  }
  line.points.push_back(line.points.front());
  line.widths.push_back(line.widths.front());
  line.along.resize(line.points.size(), 0.0);
  for (std::size_t k = 1; k < line.points.size(); ++k) {
    line.along[k] = line.along[k - 1] + glm::length(line.points[k] - line.points[k - 1]);
  }
  return line;
}

// Signed curvature of the circle through three points, positive when the path bends right.
double CurvatureThrough(const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c) {
  const glm::dvec2 ab(b.x - a.x, b.z - a.z), bc(c.x - b.x, c.z - b.z), ca(a.x - c.x, a.z - c.z);
  const double denominator = glm::length(ab) * glm::length(bc) * glm::length(ca);
  if (denominator < 1e-12) {
    return 0.0;
  }
  return 2.0 * (ab.y * bc.x - ab.x * bc.y) / denominator;
}

// Moving average over +-`reach` samples of a closed sequence.
std::vector<double> LoopAverage(const std::vector<double>& values, int reach) {
  const int n = static_cast<int>(values.size());
  std::vector<double> out(values.size(), 0.0);
  double sum = 0.0;
  for (int k = -reach; k <= reach; ++k) {
    sum += values[static_cast<std::size_t>(((k % n) + n) % n)];
  }
  for (int i = 0; i < n; ++i) {
    out[static_cast<std::size_t>(i)] = sum / (2 * reach + 1);
    sum -= values[static_cast<std::size_t>((((i - reach) % n) + n) % n)];
    sum += values[static_cast<std::size_t>((((i + reach + 1) % n) + n) % n)];
  }
  return out;
}

}  // namespace

void TrackLayout::SmoothCentreLine(const std::vector<float>& widths, float spacing) {
  centreLine.clear();
  racingLine.clear();
  lapLength = 0.0f;
  if (controlPoints.size() < 4) {
    return;
  }
  const DenseLine dense = Densify(controlPoints, widths, roadWidth);
  const double length = dense.Length();
  const std::size_t count =
      std::max<std::size_t>(8, static_cast<std::size_t>(std::lround(length / std::max(spacing, 0.1f))));
  const double step = length / static_cast<double>(count);
  lapLength = static_cast<float>(length);

  centreLine.resize(count);
  for (std::size_t j = 0; j < count; ++j) {
    const double s = step * static_cast<double>(j);
    Sample& sample = centreLine[j];
    sample.distance = static_cast<float>(s);
    sample.position = glm::vec3(dense.PointAt(s));
    sample.width = static_cast<float>(dense.WidthAt(s));
    sample.tangent = glm::vec3(glm::normalize(dense.PointAt(s + 0.5) - dense.PointAt(s - 0.5)));
    sample.curvature = static_cast<float>(
        CurvatureThrough(dense.PointAt(s - 1.5), dense.PointAt(s), dense.PointAt(s + 1.5)));
  }
  finishLine = centreLine.front().position;
  finishForward = centreLine.front().tangent;

  // The inside of a bend is the side its curvature points to. Bends are averaged over a stretch of
  // road so the line starts cutting in before the bend, and the offset itself is eased again so a
  // chicane's two halves cancel into a straighter path.
  std::vector<double> bend(count);
  for (std::size_t j = 0; j < count; ++j) {
    bend[j] = centreLine[j].curvature;
  }
  bend = LoopAverage(bend, static_cast<int>(std::lround(kRacingLineLookMetres / step)));
  std::vector<double> offset(count);
  for (std::size_t j = 0; j < count; ++j) {
    offset[j] = std::clamp(bend[j] * kRacingLineFullCutRadius, -1.0, 1.0);
  }
  offset = LoopAverage(offset, static_cast<int>(std::lround(kRacingLineEaseMetres / step)));
  racingLine.resize(count);
  for (std::size_t j = 0; j < count; ++j) {
    const Sample& sample = centreLine[j];
    const double room = std::max(0.0, static_cast<double>(sample.width) * 0.5 - kRacingLineMargin);
    const float lateral = static_cast<float>(std::clamp(offset[j], -1.0, 1.0) * room);
    racingLine[j] = sample.position + LevelRightOf(sample.tangent) * lateral;
  }
}

float TrackLayout::WrapDistance(float distance) const {
  if (lapLength <= 0.0f) {
    return 0.0f;
  }
  float d = std::fmod(distance, lapLength);
  if (d < 0.0f) {
    d += lapLength;
  }
  // fmod of a tiny negative number can round up to the lap length itself.
  return d >= lapLength ? 0.0f : d;
}

float TrackLayout::DistanceAhead(float from, float to) const {
  return WrapDistance(to - from);
}

namespace {

// Index of the sample at or before `distance` and the fraction of the way to the next one.
struct Between {
  std::size_t index;
  std::size_t next;
  float fraction;
};

Between Locus(const TrackLayout& t, float distance) {
  const std::size_t n = t.centreLine.size();
  const float step = t.lapLength / static_cast<float>(n);
  const float scaled = t.WrapDistance(distance) / step;
  std::size_t i = std::min(static_cast<std::size_t>(scaled), n - 1);
  return {i, (i + 1) % n, std::clamp(scaled - static_cast<float>(i), 0.0f, 1.0f)};
}

}  // namespace

glm::vec3 TrackLayout::PointAt(float distance) const {
  if (centreLine.empty()) {
    return finishLine;
  }
  Between b = Locus(*this, distance);
  return glm::mix(centreLine[b.index].position, centreLine[b.next].position, b.fraction);
}

glm::vec3 TrackLayout::OffsetPointAt(float distance, float lateral) const {
  return PointAt(distance) + RightAt(distance) * lateral;
}

glm::vec3 TrackLayout::TangentAt(float distance) const {
  if (centreLine.empty()) {
    return finishForward;
  }
  Between b = Locus(*this, distance);
  glm::vec3 t = glm::mix(centreLine[b.index].tangent, centreLine[b.next].tangent, b.fraction);
  float len = glm::length(t);
  return len > 1e-6f ? t / len : centreLine[b.index].tangent;
}

glm::vec3 TrackLayout::RightAt(float distance) const {
  return LevelRightOf(TangentAt(distance));
}

float TrackLayout::WidthAt(float distance) const {
  if (centreLine.empty()) {
    return roadWidth;
  }
  Between b = Locus(*this, distance);
  return glm::mix(centreLine[b.index].width, centreLine[b.next].width, b.fraction);
}

float TrackLayout::CurvatureAt(float distance) const {
  if (centreLine.empty()) {
    return 0.0f;
  }
  Between b = Locus(*this, distance);
  return glm::mix(centreLine[b.index].curvature, centreLine[b.next].curvature, b.fraction);
}

glm::vec3 TrackLayout::RacingPointAt(float distance) const {
  if (racingLine.size() != centreLine.size() || racingLine.empty()) {
    return PointAt(distance);
  }
  Between b = Locus(*this, distance);
  return glm::mix(racingLine[b.index], racingLine[b.next], b.fraction);
}

namespace {

// The nearest point so far (`best`, squared, and `where`) against the segments starting at samples
// first, first + 1, ... (count of them); a segment only as near as the best so far does not replace it.
void ScanSegments(const TrackLayout& t, const glm::vec3& point, std::size_t first, std::size_t count,
                  float& best, TrackLayout::Location& where) {
  const std::size_t n = t.centreLine.size();
  const float step = t.lapLength / static_cast<float>(n);
  const glm::vec2 p(point.x, point.z);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = (first + k) % n;
    const glm::vec3& a3 = t.centreLine[i].position;
    const glm::vec3& b3 = t.centreLine[(i + 1) % n].position;
    const glm::vec2 a(a3.x, a3.z), ab(b3.x - a3.x, b3.z - a3.z);
    const float len2 = glm::dot(ab, ab);
    const float f = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const glm::vec2 off = p - (a + ab * f);
    const float d2 = glm::dot(off, off);
    if (d2 < best) {
      best = d2;
      // Sideways is measured against the segment itself, so it stays exact inside sharp bends.
      const glm::vec2 right = len2 > 0.0f ? glm::vec2(ab.y, -ab.x) / std::sqrt(len2) : glm::vec2(1.0f, 0.0f);
      where.distance = t.WrapDistance((static_cast<float>(i) + f) * step);
      where.lateral = glm::dot(off, right);
    }
  }
}

// Nearest point to `point` on the segments starting at samples first, first + 1, ... (count of them).
TrackLayout::Location NearestOnSegments(const TrackLayout& t, const glm::vec3& point, std::size_t first,
                                        std::size_t count) {
  float best = std::numeric_limits<float>::infinity();
  TrackLayout::Location where;
  ScanSegments(t, point, first, count, best, where);
  return where;
}

// Segments per run of the road locator: about 32 m of road.
constexpr std::size_t kLocatorRun = 16;

}  // namespace

TrackLayout::Location TrackLayout::Locate(const glm::vec3& point) const {
  if (centreLine.size() < 2) {
    return {};
  }
  return NearestOnSegments(*this, point, 0, centreLine.size());
}

TrackLayout::Location TrackLayout::LocateNear(const glm::vec3& point, float nearDistance,
                                              float window) const {
  const std::size_t n = centreLine.size();
  if (n < 2) {
    return {};
  }
  const float step = lapLength / static_cast<float>(n);
  const auto reach = static_cast<std::size_t>(std::ceil(std::max(window, 0.0f) / step)) + 1;
  if (2 * reach + 1 >= n) {
    return Locate(point);
  }
  const std::size_t centre = Locus(*this, nearDistance).index;
  return NearestOnSegments(*this, point, (centre + n - reach) % n, 2 * reach + 1);
}

RoadLocator::RoadLocator(const TrackLayout& track) : track_(track) {
  const std::size_t n = track.centreLine.size();
  if (n < 2) {
    return;
  }
  for (std::size_t first = 0; first < n; first += kLocatorRun) {
    // A run's segments lie within the circle about the mean of their end points that holds them all.
    const std::size_t ends = std::min(kLocatorRun, n - first) + 1;
    glm::dvec2 sum(0.0);
    for (std::size_t k = 0; k < ends; ++k) {
      const glm::vec3& q = track.centreLine[(first + k) % n].position;
      sum += glm::dvec2(q.x, q.z);
    }
    Run run;
    run.centre = sum / static_cast<double>(ends);
    for (std::size_t k = 0; k < ends; ++k) {
      const glm::vec3& q = track.centreLine[(first + k) % n].position;
      run.radius = std::max(run.radius, glm::length(glm::dvec2(q.x, q.z) - run.centre));
    }
    runs_.push_back(run);
  }
}

TrackLayout::Location RoadLocator::Locate(const glm::vec3& point) const {
  const std::size_t n = track_.centreLine.size();
  if (n < 2 || runs_.empty()) {
    return {};
  }
  const glm::dvec2 p(point.x, point.z);
  auto nearest = [&](const Run& run) { return glm::length(p - run.centre) - run.radius; };
  // A first answer from the run that may come nearest bounds the search.
  std::size_t likely = 0;
  for (std::size_t r = 1; r < runs_.size(); ++r) {
    if (nearest(runs_[r]) < nearest(runs_[likely])) {
      likely = r;
    }
  }
  float bound = std::numeric_limits<float>::infinity();
  TrackLayout::Location unused;
  ScanSegments(track_, point, likely * kLocatorRun, std::min(kLocatorRun, n - likely * kLocatorRun), bound,
               unused);
  // Every segment as near as that bound lies in a run whose circle comes within it. The slack covers
  // the rounding of the single-precision search (a millimetre at a few kilometres from the origin).
  const double reach = std::sqrt(static_cast<double>(bound)) * (1.0 + 1e-4) + 0.05 + 1e-5 * glm::length(p);
  // Then the full search's own steps, in its order, over only the runs that can hold its answer: a
  // run passed over has no segment as near as the answer, so it could never have been the answer.
  float best = std::numeric_limits<float>::infinity();
  TrackLayout::Location where;
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const Run& run = runs_[r];
    if (nearest(run) - 1e-5 * run.radius > reach) {
      continue;
    }
    const std::size_t first = r * kLocatorRun;
    ScanSegments(track_, point, first, std::min(kLocatorRun, n - first), best, where);
  }
  return where;
}

TrackMesh TrackLayout::RoadMesh() const {
  TrackMesh mesh;
  const std::size_t n = centreLine.size();
  if (n < 2) {
    return mesh;
  }
  for (std::size_t j = 0; j <= n; ++j) {
    const Sample& s = centreLine[j % n];
    const glm::vec3 right = LevelRightOf(s.tangent);
    const glm::vec3 normal = glm::normalize(glm::cross(s.tangent, right));
    const float v = (j == n ? lapLength : s.distance) / std::max(s.width, 0.01f);
    mesh.positions.push_back(s.position - right * (s.width * 0.5f));
    mesh.positions.push_back(s.position + right * (s.width * 0.5f));
    mesh.normals.insert(mesh.normals.end(), 2, normal);
    mesh.uvs.emplace_back(0.0f, v);
    mesh.uvs.emplace_back(1.0f, v);
  }
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(n); ++j) {
    const std::uint32_t left = 2 * j, right = 2 * j + 1, nextLeft = 2 * j + 2, nextRight = 2 * j + 3;
    mesh.indices.insert(mesh.indices.end(), {left, nextLeft, right, right, nextLeft, nextRight});
  }
  return mesh;
}

TrackMesh TrackLayout::BarrierMesh(Side side, float height, float gap) const {
  TrackMesh mesh;
  const std::size_t n = centreLine.size();
  if (n < 2) {
    return mesh;
  }
  const float sign = side == Side::Right ? 1.0f : -1.0f;
  for (std::size_t j = 0; j <= n; ++j) {
    const Sample& s = centreLine[j % n];
    const glm::vec3 right = LevelRightOf(s.tangent);
    const glm::vec3 bottom = s.position + right * (sign * (s.width * 0.5f + gap));
    const float v = (j == n ? lapLength : s.distance) / std::max(s.width, 0.01f);
    mesh.positions.push_back(bottom);
    mesh.positions.push_back(bottom + kUp * height);
    mesh.normals.insert(mesh.normals.end(), 2, right * -sign);
    mesh.uvs.emplace_back(0.0f, v);
    mesh.uvs.emplace_back(1.0f, v);
  }
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(n); ++j) {
    const std::uint32_t low = 2 * j, high = 2 * j + 1, nextLow = 2 * j + 2, nextHigh = 2 * j + 3;
    if (side == Side::Right) {
      mesh.indices.insert(mesh.indices.end(), {low, nextLow, high, high, nextLow, nextHigh});
    } else {
      mesh.indices.insert(mesh.indices.end(), {low, high, nextLow, high, nextHigh, nextLow});
    }
  }
  return mesh;
}

TrackLayout TestTrack() {
  TrackLayout t;
  t.name = "Test loop";
  t.roadWidth = 12.0f;
  // An octagon through the eight checkpoints with the finish line on the start straight along +z at
  // x = 0; the loop turns left at both ends.
  const glm::vec3 points[] = {{0, 0, 60},     {-60, 0, 120},   {-120, 0, 120}, {-180, 0, 60},
                              {-180, 0, -60}, {-120, 0, -120}, {-60, 0, -120}, {0, 0, -60}};
  t.controlPoints.push_back({0.0f, 0.0f, 0.0f});
  t.controlPoints.insert(t.controlPoints.end(), std::begin(points), std::end(points));
  t.SmoothCentreLine();
  for (const glm::vec3& p : points) {
    float along = t.NearestDistance(p);
    t.checkpoints.push_back({p, false, t.TangentAt(along), along});
  }
  // Half-way round: the lap only counts for a car that went the whole way.
  t.checkpoints[4].armsFinish = true;
  for (int row = 0; row < 6; ++row) {
    float side = row % 2 == 0 ? -4.0f : 4.0f;
    t.grid.push_back({side, 0.0f, -8.0f - 8.0f * static_cast<float>(row)});
  }
  t.markers = {{-30, 0, 100}, {-150, 0, 100}, {-150, 0, -100}, {-30, 0, -100}};
  // Between the last checkpoint and the grid, so every lap starts with fresh gates and counters.
  t.markerReset = {0.0f, 0.0f, -54.0f};
  t.checkpointReset = {0.0f, 0.0f, -57.0f};
  t.cameraPoints = {
      {{20, 6, 30}, {0, 0, 30}}, {{-200, 6, 0}, {-180, 0, 0}}, {{-90, 6, -140}, {-90, 0, -120}}};
  return t;
}

}  // namespace rv::content
