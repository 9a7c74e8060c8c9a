/*
 * Turns a track's layout into the meshes that are drawn: road, paint and kerbs, grid boxes,
 * barrier walls, gates, finish arch, ground and roadside models, plus the models' materials.
 * SegmentPieces cuts the lap into ranges; the markings and wall builders sample the centre line
 * over one range, thin the samples with ThinPolyline and lay quads between those kept. Geometry
 * goes through a MeshBuilder whose current colour and sub-mesh apply to what is added next. Gates,
 * arches and scenery models are built once and then served from static maps, so callers share
 * them. A model's sub-mesh numbers must match the order of the materials SceneryMaterials gives
 * for the same kind.
 */
#include "content/TrackVisuals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "content/MeshBuilder.h"
#include "content/ThemeLoader.h"

namespace rv::content {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// Paint floats this far over the road: enough for the depth buffer at race distances, too little to see.
constexpr float kPaintLift = 0.025f;
// Higher than kPaintLift, so the checkered strip covers the edge lines where they cross the finish
// instead of flickering against them.
constexpr float kFinishLift = 0.035f;
// Measured from the road edge inward to the middle of the line. With the half width below, the
// line covers 0.45 to 0.65 m inside the edge and stays clear of the kerbs, which begin 0.15 m
// inside at the same height.
constexpr float kEdgeLineInset = 0.55f;
constexpr float kEdgeLineHalfWidth = 0.1f;
constexpr float kDashLength = 3.0f;
// From the start of one dash to the start of the next: 3 m of paint, then 6 m of gap.
constexpr float kDashPeriod = 9.0f;
constexpr float kDashHalfWidth = 0.08f;
// Bends tighter than this radius get kerbs on their inside.
constexpr float kKerbCurvature = 1.0f / 35.0f;
constexpr float kKerbInner = 0.15f;  // from inside the road edge...
constexpr float kKerbOuter = 0.75f;  // ...to beyond it, short of the wall
// Thinning: lines on the road may cut a bend by a few centimetres, a wall by a little more.
constexpr float kLineTolerance = 0.03f;
constexpr float kWallTolerance = 0.08f;
// Metres one thinned quad may span, even where the road is dead straight.
constexpr float kMaxRun = 30.0f;
constexpr float kWallThickness = 0.35f;
// How far the drawn wall reaches below its bottom edge, so that no gap shows under it.
constexpr float kWallSink = 0.1f;
constexpr float kWallBandHeight = 0.35f;
// Gate and arch posts stand beyond the walls (wall gap 1 m plus the wall's thickness).
constexpr float kPostOffset = 1.9f;
constexpr float kGroundMargin = 900.0f;
constexpr int kGroundPatches = 12;

const Color kPaintWhite{0.95f, 0.95f, 0.92f, 1.0f};
const Color kKerbRed{0.8f, 0.1f, 0.08f, 1.0f};
const Color kConcrete{0.7f, 0.7f, 0.67f, 1.0f};
const Color kCheckerDark{0.08f, 0.08f, 0.09f, 1.0f};

// Mixes two numbers into a repeatable value from 0 to 1, both ends included. There is no state, so
// the same patch of ground gets the same shade each time; the arithmetic relies on unsigned
// wrap-around.
float Hash01(unsigned a, unsigned b) {
  std::uint32_t h = a * 0x9E3779B9u ^ (b + 0x7F4A7C15u) * 0x85EBCA6Bu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

// Unit vector to the driver's right, kept horizontal however the road climbs, so offsets across
// the road do not change height. Heading +Z gives +X. A vertical or zero tangent has no level
// right, and +X stands in to avoid dividing by zero.
glm::vec3 LevelRight(const glm::vec3& tangent) {
  glm::vec3 r = glm::cross(kUp, tangent);
  r.y = 0.0f;
  const float len = glm::length(r);
  return len > 1e-6f ? r / len : glm::vec3(1.0f, 0.0f, 0.0f);
}

// Sample j of the closed centre line, j == n standing for sample 0 at the end of the lap.
struct Along {
  glm::vec3 position;
  glm::vec3 right;
  float width;
  float distance;
  // Positive where the road bends to the right; the kerbs pick their side by this sign.
  float curvature;
};

// At j == n the position is that of sample 0 but the distance is the lap length rather than 0, so
// distances keep rising through the last segment. The centre line must not be empty, because of
// the modulo; callers check that first.
Along SampleAt(const TrackLayout& track, std::size_t j) {
  const std::size_t n = track.centreLine.size();
  const TrackLayout::Sample& s = track.centreLine[j % n];
  return {s.position, LevelRight(s.tangent), s.width, j == n ? track.lapLength : s.distance, s.curvature};
}

// A flat quad on the road from four corners, facing up.
void FlatQuad(MeshBuilder& b, const glm::vec3& a, const glm::vec3& c, const glm::vec3& d,
              const glm::vec3& e) {
  // The corners go round the quad in order, so a and d are opposite and their mean is the middle.
  // Facing away from a point 1 m below that turns the quad upward whichever way round the corners
  // were given.
  b.QuadFacingAway(a, c, d, e, (a + d) * 0.5f - kUp);
}

// A box-shaped slab face: quad from four corners facing away from `behind`, in one colour.
void Face(MeshBuilder& b, const Color& color, const glm::vec3& a, const glm::vec3& c, const glm::vec3& d,
          const glm::vec3& e, const glm::vec3& behind) {
  b.SetColor(color);
  b.QuadFacingAway(a, c, d, e, behind);
}

// A box whose two big faces (toward -Z and +Z) are checkered in `columns` by `rows` squares.
void CheckeredBox(MeshBuilder& b, const glm::vec3& lo, const glm::vec3& hi, int columns, int rows,
                  const Color& light, const Color& dark) {
  // The centre of the box serves as the point behind each face, so they all look outward.
  const glm::vec3 mid = (lo + hi) * 0.5f;
  const float dx = (hi.x - lo.x) / static_cast<float>(columns);
  const float dy = (hi.y - lo.y) / static_cast<float>(rows);
  for (float z : {lo.z, hi.z}) {
    for (int c = 0; c < columns; ++c) {
      for (int r = 0; r < rows; ++r) {
        const float x0 = lo.x + dx * static_cast<float>(c);
        const float y0 = lo.y + dy * static_cast<float>(r);
        Face(b, (c + r) % 2 == 0 ? light : dark, {x0, y0, z}, {x0 + dx, y0, z}, {x0 + dx, y0 + dy, z},
             {x0, y0 + dy, z}, mid);
      }
    }
  }
  // The other faces are cut at the same lines, so that every edge is shared whole and no crack shows.
  b.SetColor(dark);
  for (int c = 0; c < columns; ++c) {
    const float x0 = lo.x + dx * static_cast<float>(c);
    for (float y : {lo.y, hi.y}) {
      b.QuadFacingAway({x0, y, lo.z}, {x0 + dx, y, lo.z}, {x0 + dx, y, hi.z}, {x0, y, hi.z}, mid);
    }
  }
  for (int r = 0; r < rows; ++r) {
    const float y0 = lo.y + dy * static_cast<float>(r);
    for (float x : {lo.x, hi.x}) {
      b.QuadFacingAway({x, y0, lo.z}, {x, y0 + dy, lo.z}, {x, y0 + dy, hi.z}, {x, y0, hi.z}, mid);
    }
  }
}

// --- scenery models -----------------------------------------------------------------------------

enum TreePart : std::size_t { kBark = 0, kFoliage = 1 };

std::shared_ptr<Mesh> Tree() {
  MeshBuilder b(2);
  // The trunk starts below y = 0, as the other models do, so it still meets ground that lies a
  // little lower.
  b.SetSubMesh(kBark);
  b.Frustum({0.0f, -0.3f, 0.0f}, 2.9f, 0.3f, 0.2f, 6);
  b.SetSubMesh(kFoliage);
  b.Ball({0.0f, 3.7f, 0.0f}, {1.9f, 1.7f, 1.9f}, 0.16f, 7u);
  return b.Build("Scenery-tree");
}

std::shared_ptr<Mesh> Pine() {
  MeshBuilder b(2);
  b.SetSubMesh(kBark);
  b.Frustum({0.0f, -0.3f, 0.0f}, 1.6f, 0.24f, 0.18f, 5);
  b.SetSubMesh(kFoliage);
  // The lower tier is slightly darker than the upper one, so the two stay distinct under a single
  // needle material.
  b.SetColor(Shaded(Color::White(), 0.88f));
  b.Frustum({0.0f, 1.0f, 0.0f}, 3.0f, 1.7f, 0.0f, 7);
  b.SetColor(Color::White());
  b.Frustum({0.0f, 2.9f, 0.0f}, 2.9f, 1.2f, 0.0f, 7, 0.45f);
  return b.Build("Scenery-pine");
}

std::shared_ptr<Mesh> Rock() {
  MeshBuilder b(1);
  b.Ball({0.0f, 0.35f, 0.0f}, {1.5f, 1.05f, 1.3f}, 0.24f, 3u);
  return b.Build("Scenery-rock");
}

enum HousePart : std::size_t { kWall = 0, kRoof = 1, kOpening = 2 };

std::shared_ptr<Mesh> House() {
  MeshBuilder b(3);
  b.SetSubMesh(kWall);
  b.Box({-3.0f, -0.3f, -2.5f}, {3.0f, 3.0f, 2.5f});
  // A gable roof with its ridge along X, overhanging the walls.
  b.SetSubMesh(kRoof);
  // Triangular cross-section of the roof at one end. The eaves at 2.85 lie below the wall top at
  // 3.0, but over the wall face (z = 2.5) the slope has risen to about 3.13, so the walls do not
  // poke through.
  auto gable = [](float x) {
    return std::vector<glm::vec3>{{x, 2.85f, -2.9f}, {x, 4.9f, 0.0f}, {x, 2.85f, 2.9f}};
  };
  b.Loft({gable(-3.3f), gable(3.3f)});
  // Door and two windows on the front (+Z), set just proud of the wall.
  b.SetSubMesh(kOpening);
  // The back of the box is sunk 2 cm into the wall, whose face is at 2.5, and the front stands 6
  // cm out. No face shares the wall's plane, which would flicker.
  b.Box({-0.5f, -0.05f, 2.48f}, {0.5f, 2.0f, 2.56f});
  b.Box({-2.4f, 1.2f, 2.48f}, {-1.3f, 2.1f, 2.55f});
  b.Box({1.3f, 1.2f, 2.48f}, {2.4f, 2.1f, 2.55f});
  return b.Build("Scenery-house");
}

enum StandPart : std::size_t { kStructure = 0, kSeats = 1, kStandRoof = 2 };

std::shared_ptr<Mesh> Grandstand() {
  MeshBuilder b(3);
  // Rows of seats rising away from the track (the stand faces +Z), a back wall, a roof on posts.
  b.SetSubMesh(kSeats);
  const std::array<Color, 5> crowd = {{{0.85f, 0.25f, 0.2f, 1.0f},
                                       {0.25f, 0.4f, 0.8f, 1.0f},
                                       {0.9f, 0.85f, 0.3f, 1.0f},
                                       {0.9f, 0.9f, 0.9f, 1.0f},
                                       {0.3f, 0.65f, 0.35f, 1.0f}}};
  for (int row = 0; row < 5; ++row) {
    // Rows step back 1.4 m and up 0.9 m. Row 0 spans z 2.0 to 3.4 with its top at 0.8; row 4 spans
    // -3.6 to -2.2 with its top at 4.4.
    const float front = 3.4f - 1.4f * static_cast<float>(row);
    b.SetColor(crowd[static_cast<std::size_t>(row)]);
    b.Box({-11.5f, -0.2f, front - 1.4f}, {11.5f, 0.8f + 0.9f * static_cast<float>(row), front});
  }
  // Back to white, so the last row's green does not tint the frame and roof, which take their
  // colour from their materials.
  b.SetColor(Color::White());
  b.SetSubMesh(kStructure);
  b.Box({-12.0f, -0.2f, -4.4f}, {12.0f, 6.2f, -3.8f});
  for (float x : {-11.6f, 0.0f, 11.6f}) {
    b.Box({x - 0.2f, -0.2f, 3.1f}, {x + 0.2f, 7.0f, 3.5f});
  }
  b.SetSubMesh(kStandRoof);
  b.Box({-12.4f, 7.0f, -4.6f}, {12.4f, 7.3f, 3.8f});
  return b.Build("Scenery-grandstand");
}

std::shared_ptr<Mesh> Tyres() {
  // A stack of tyres: black below, the top ones painted white, as one closed six-sided drum.
  MeshBuilder b(1);
  constexpr int kSides = 6;
  const std::array<float, 3> heights = {-0.1f, 0.45f, 0.95f};
  auto ring = [&](float y) {
    std::vector<glm::vec3> r;
    for (int i = 0; i < kSides; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kSides;
      r.emplace_back(0.55f * std::cos(a), y, 0.55f * std::sin(a));
    }
    return r;
  };
  // A point within the drum that the sides and both caps face away from. It must stay between the
  // lowest and highest ring, or a cap would turn inward.
  const glm::vec3 inside(0.0f, 0.4f, 0.0f);
  for (std::size_t band = 0; band < 2; ++band) {
    b.SetColor(band == 0 ? Color{0.1f, 0.1f, 0.11f, 1.0f} : Color{0.92f, 0.92f, 0.9f, 1.0f});
    const std::vector<glm::vec3> lo = ring(heights[band]);
    const std::vector<glm::vec3> hi = ring(heights[band + 1]);
    for (std::size_t i = 0; i < lo.size(); ++i) {
      const std::size_t k = (i + 1) % lo.size();
      b.QuadFacingAway(lo[i], lo[k], hi[k], hi[i], inside);
    }
  }
  b.SetColor({0.1f, 0.1f, 0.11f, 1.0f});
  b.PolygonFacingAway(ring(heights[0]), inside);
  b.SetColor({0.92f, 0.92f, 0.9f, 1.0f});
  b.PolygonFacingAway(ring(heights[2]), inside);
  return b.Build("Scenery-tyres");
}

std::shared_ptr<Mesh> Cone() {
  MeshBuilder b(1);
  b.SetColor({0.12f, 0.12f, 0.12f, 1.0f});
  b.Box({-0.35f, -0.05f, -0.35f}, {0.35f, 0.05f, 0.35f});
  // The white part takes on the orange of the cone's material; the foot above is dark enough to
  // stay nearly black under it.
  b.SetColor(Color::White());
  b.Frustum({0.0f, 0.0f, 0.0f}, 0.75f, 0.28f, 0.0f, 6);
  return b.Build("Scenery-cone");
}

enum SignPart : std::size_t { kSignPost = 0, kSignBoard = 1 };

std::shared_ptr<Mesh> Sign() {
  MeshBuilder b(2);
  b.SetSubMesh(kSignPost);
  for (float x : {-1.0f, 1.0f}) {
    b.Box({x - 0.06f, -0.3f, -0.06f}, {x + 0.06f, 2.5f, 0.06f});
  }
  b.SetSubMesh(kSignBoard);
  b.SetColor({0.95f, 0.78f, 0.1f, 1.0f});
  b.Box({-1.3f, 1.4f, 0.06f}, {1.3f, 2.4f, 0.14f});
  // A dark chevron bar across the face.
  b.SetColor(kCheckerDark);
  // Starts 1 cm inside the board and ends 3 cm in front of it, so the bar shows without sharing
  // the board's face.
  b.Box({-0.9f, 1.75f, 0.13f}, {0.9f, 2.05f, 0.17f});
  return b.Build("Scenery-sign");
}

// Also the model for a kind that SceneryModel does not know.
std::shared_ptr<Mesh> Crate() {
  MeshBuilder b(1);
  b.Box({-0.5f, -0.1f, -0.5f}, {0.5f, 1.0f, 0.5f});
  return b.Build("Scenery-crate");
}

}  // namespace

// --- themes -------------------------------------------------------------------------------------

const LevelTheme& ThemeForLevel(int level) {
  const ThemeSetResult& shipped = ShippedThemes();
  if (!shipped.ok()) {
    // Only a program that skipped the game's start-up check can get here.
    throw std::runtime_error(shipped.error);
  }
  // Level 1 is entry 0. A level outside the shipped themes, such as 0 or one past the last, falls
  // back to the first theme.
  const int index = level >= 1 && level <= static_cast<int>(shipped.themes.size()) ? level - 1 : 0;
  return shipped.themes[static_cast<std::size_t>(index)];
}

const LevelTheme& ThemeFor(const TrackLayout& track) {
  // The look follows the track's difficulty, not its place in the game: difficulty 3 takes the
  // third theme.
  return ThemeForLevel(track.difficulty);
}

// --- road ---------------------------------------------------------------------------------------

std::shared_ptr<Mesh> RoadSurfaceMesh(const std::vector<glm::vec3>& vertices,
                                      const std::vector<std::uint32_t>& indices) {
  MeshBuilder b(1);
  // Indices are read three at a time. One or two left over at the end are ignored, and a triangle
  // that names a vertex outside the list is dropped while the rest are kept.
  for (std::size_t i = 0; i + 3 <= indices.size(); i += 3) {
    if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
        indices[i + 2] >= vertices.size()) {
      continue;
    }
    b.Triangle(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
  }
  return b.Build("Road");
}

// Cuts the closed lap into ranges of segments, where segment j runs from sample j to j + 1 and the
// last one leads back to sample 0. Ten samples in pieces of 4 give {0, 4}, {4, 8}, {8, 10}.
// Neighbours share their boundary sample, so meshes built from them meet. Fewer than two samples
// give no pieces, and a piece size of 0 counts as 1, without which the loop would not advance.
std::vector<SegmentRange> SegmentPieces(const TrackLayout& track, std::size_t perPiece) {
  std::vector<SegmentRange> out;
  const std::size_t n = track.centreLine.size();
  if (n < 2) {
    return out;
  }
  perPiece = std::max<std::size_t>(perPiece, 1);
  for (std::size_t first = 0; first < n; first += perPiece) {
    out.push_back({first, std::min(n, first + perPiece)});
  }
  return out;
}

std::vector<std::size_t> ThinPolyline(const std::vector<glm::vec3>& points, float tolerance,
                                      float maxLength) {
  std::vector<std::size_t> keep;
  if (points.empty()) {
    return keep;
  }
  keep.push_back(0);
  std::size_t from = 0;
  while (from + 1 < points.size()) {
    // The next point is accepted unchecked. This guarantees progress even where two neighbours are
    // farther apart than maxLength.
    std::size_t to = from + 1;
    // Reach as far as the line from `from` still passes every point in between within tolerance.
    for (std::size_t next = to + 1; next < points.size(); ++next) {
      const glm::vec3 a = points[from];
      const glm::vec3 ab = points[next] - a;
      const float len2 = glm::dot(ab, ab);
      if (len2 > maxLength * maxLength) {
        break;
      }
      bool fits = true;
      for (std::size_t k = from + 1; k < next && fits; ++k) {
        // Clamping measures the distance to the stretch between the ends, not to the endless line
        // through them. When both ends coincide, t = 0 measures from that point and avoids a
        // division by zero.
        const float t = len2 > 0.0f ? std::clamp(glm::dot(points[k] - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        fits = glm::length(points[k] - (a + ab * t)) <= tolerance;
      }
      if (!fits) {
        break;
      }
      to = next;
    }
    keep.push_back(to);
    from = to;
  }
  return keep;
}

namespace {

// The samples of [first, last] (inclusive) kept for a line at `lateral` metres from the centre line.
std::vector<Along> KeptAlong(const TrackLayout& track, SegmentRange range,
                             float (*lateral)(const Along&, float), float sign, float tolerance) {
  std::vector<Along> all;
  std::vector<glm::vec3> points;
  // The offset line itself is thinned, not the centre line, because the tolerance has to hold
  // where the paint lies. Including range.last gives the piece the sample its neighbour starts
  // with.
  for (std::size_t j = range.first; j <= range.last; ++j) {
    Along a = SampleAt(track, j);
    all.push_back(a);
    points.push_back(a.position + a.right * lateral(a, sign));
  }
  std::vector<Along> kept;
  for (std::size_t k : ThinPolyline(points, tolerance, kMaxRun)) {
    kept.push_back(all[k]);
  }
  return kept;
}

// Sign -1 is the left line and +1 the right. A 12 m road puts them 5.45 m from the centre.
float EdgeLineLateral(const Along& a, float sign) {
  return sign * (a.width * 0.5f - kEdgeLineInset);
}

}  // namespace

std::shared_ptr<Mesh> RoadMarkingsMesh(const TrackLayout& track, SegmentRange range) {
  MeshBuilder b(1);
  const std::size_t n = track.centreLine.size();
  // A range that is empty or runs past the lap gives an empty mesh. last == n is allowed and means
  // the end of the lap.
  if (n < 2 || range.first >= range.last || range.last > n) {
    return b.Build("RoadMarkings");
  }
  b.SetColor(kPaintWhite);
  for (float sign : {-1.0f, 1.0f}) {
    const std::vector<Along> kept = KeptAlong(track, range, EdgeLineLateral, sign, kLineTolerance);
    // The line's own lateral changes with the road's width, so each end takes its sample's width.
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
      const Along& p = kept[i];
      const Along& q = kept[i + 1];
      const float lp = EdgeLineLateral(p, sign);
      const float lq = EdgeLineLateral(q, sign);
      const glm::vec3 lift = kUp * kPaintLift;
      FlatQuad(b, p.position + p.right * (lp - kEdgeLineHalfWidth) + lift,
               q.position + q.right * (lq - kEdgeLineHalfWidth) + lift,
               q.position + q.right * (lq + kEdgeLineHalfWidth) + lift,
               p.position + p.right * (lp + kEdgeLineHalfWidth) + lift);
    }
  }

  // Dashes start half a period past the finish line, so that none runs under the checkered strip.
  const float from = SampleAt(track, range.first).distance;
  const float to = SampleAt(track, range.last).distance;
  const float firstDash = kDashPeriod * 0.5f;
  // Index of the first dash starting at or after `from`, counted from the finish line so that the
  // rhythm carries on across pieces. For from = 100: (100 - 4.5) / 9 is 10.6, rounded up to 11,
  // and that dash starts at 103.5 m.
  const int firstIndex = std::max(0, static_cast<int>(std::ceil((from - firstDash) / kDashPeriod)));
  for (int k = firstIndex;; ++k) {
    const float d = firstDash + kDashPeriod * static_cast<float>(k);
    // A dash belongs to the piece it starts in and may run past `to`, so neighbouring pieces
    // neither repeat nor lose it. The second test ends the dashes 2 m short of the finish, clear
    // of the strip, which reaches 0.8 m back.
    if (d >= to || d + kDashLength > track.lapLength - 2.0f) {
      break;
    }
    // Rounding in the division above could yield an index one too low; that dash belongs to the
    // piece before.
    if (d < from) {
      continue;
    }
    const glm::vec3 lift = kUp * kPaintLift;
    FlatQuad(b, track.OffsetPointAt(d, -kDashHalfWidth) + lift,
             track.OffsetPointAt(d + kDashLength, -kDashHalfWidth) + lift,
             track.OffsetPointAt(d + kDashLength, kDashHalfWidth) + lift,
             track.OffsetPointAt(d, kDashHalfWidth) + lift);
  }

  // Kerbs on the inside of tight bends, one block per segment, red and white in turn.
  for (std::size_t j = range.first; j < range.last; ++j) {
    const Along p = SampleAt(track, j);
    const Along q = SampleAt(track, j + 1);
    // The mean of both ends decides for the whole segment: 0.02 and 0.04 give 0.03, just above the
    // limit of about 0.0286, so a kerb is laid.
    const float curvature = (p.curvature + q.curvature) * 0.5f;
    if (std::abs(curvature) < kKerbCurvature) {
      continue;
    }
    const float sign = curvature > 0.0f ? 1.0f : -1.0f;
    // The colour follows the segment's number on the lap, not in the piece, so the pattern
    // continues across piece boundaries.
    b.SetColor(j % 2 == 0 ? kKerbRed : kPaintWhite);
    const glm::vec3 lift = kUp * kPaintLift;
    auto at = [&](const Along& a, float beyondEdge) {
      return a.position + a.right * (sign * (a.width * 0.5f + beyondEdge)) + lift;
    };
    FlatQuad(b, at(p, -kKerbInner), at(q, -kKerbInner), at(q, kKerbOuter), at(p, kKerbOuter));
  }
  return b.Build("RoadMarkings");
}

std::shared_ptr<Mesh> StartGridMesh(const TrackLayout& track) {
  MeshBuilder b(1);
  b.SetColor(kPaintWhite);
  if (track.centreLine.empty()) {
    return b.Build("StartGrid");
  }
  // Each slot: a line across in front of the car's nose and two short lines back along its sides.
  constexpr float kHalfWidth = 1.25f;
  constexpr float kNose = 2.6f;
  constexpr float kSideLength = 1.8f;
  constexpr float kLine = 0.12f;
  for (const glm::vec3& slot : track.grid) {
    // A slot holds just a position, so its heading is taken from the road at the nearest place on
    // the lap.
    const float d = track.Locate(slot).distance;
    const glm::vec3 f = track.TangentAt(d);
    const glm::vec3 r = LevelRight(f);
    const glm::vec3 o = slot + kUp * kPaintLift;
    // From the slot's own axes to the world: x metres to the right, z metres forward.
    auto p = [&](float x, float z) { return o + r * x + f * z; };
    FlatQuad(b, p(-kHalfWidth, kNose - kLine), p(kHalfWidth, kNose - kLine), p(kHalfWidth, kNose + kLine),
             p(-kHalfWidth, kNose + kLine));
    for (float side : {-1.0f, 1.0f}) {
      const float x0 = side * kHalfWidth - kLine;
      const float x1 = side * kHalfWidth + kLine;
      // The side lines stop at the rear edge of the cross line (2.6 - 0.12 = 2.48 m), so no two
      // quads overlap at the same height.
      FlatQuad(b, p(x0, kNose - kSideLength), p(x1, kNose - kSideLength), p(x1, kNose - kLine),
               p(x0, kNose - kLine));
    }
  }
  return b.Build("StartGrid");
}

std::shared_ptr<Mesh> BarrierWallMesh(const TrackLayout& track, TrackLayout::Side side, SegmentRange range,
                                      const Color& band) {
  MeshBuilder b(1);
  const std::size_t n = track.centreLine.size();
  if (n < 2 || range.first >= range.last || range.last > n) {
    return b.Build("BarrierWall");
  }
  // The collider's own wall: its bottom edge is every other vertex, one per sample and the lap's end.
  const TrackMesh wall = track.BarrierMesh(side);
  const float outwardSign = side == TrackLayout::Side::Right ? 1.0f : -1.0f;
  std::vector<glm::vec3> bottoms;
  std::vector<glm::vec3> outward;
  for (std::size_t j = range.first; j <= range.last; ++j) {
    bottoms.push_back(wall.positions[2 * j]);
    // Filled in step with `bottoms`, so one index from the thinning serves both lists.
    outward.push_back(SampleAt(track, j).right * outwardSign);
  }
  // The drawn wall may leave the collider's bottom line by up to 8 cm in a bend.
  const std::vector<std::size_t> kept = ThinPolyline(bottoms, kWallTolerance, kMaxRun);
  const Color top = Shaded(kConcrete, 1.1f);
  const Color back = Shaded(kConcrete, 0.9f);
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
    const std::size_t p = kept[i];
    const std::size_t q = kept[i + 1];
    const glm::vec3 p0 = bottoms[p] - kUp * kWallSink;
    const glm::vec3 q0 = bottoms[q] - kUp * kWallSink;
    const glm::vec3 p1 = bottoms[p] + kUp * (kBarrierWallHeight - kWallBandHeight);
    const glm::vec3 q1 = bottoms[q] + kUp * (kBarrierWallHeight - kWallBandHeight);
    const glm::vec3 p2 = bottoms[p] + kUp * kBarrierWallHeight;
    const glm::vec3 q2 = bottoms[q] + kUp * kBarrierWallHeight;
    const glm::vec3 po = outward[p] * kWallThickness;
    const glm::vec3 qo = outward[q] * kWallThickness;
    // Centre of the road-side face, from two opposite corners. It and the matching point on the
    // far side serve as the "behind" points that turn front and back outward; the top faces away
    // from a point 1 m below it.
    const glm::vec3 roadSide = (p0 + q2) * 0.5f;
    const glm::vec3 farSide = roadSide + (po + qo) * 0.5f;
    const glm::vec3 middle = (roadSide + farSide) * 0.5f;
    // Four faces per run: concrete and coloured band toward the road, then the top and the back.
    // The underside and the two ends are left open.
    Face(b, kConcrete, p0, q0, q1, p1, farSide);
    Face(b, band, p1, q1, q2, p2, farSide);
    Face(b, top, p2, q2, q2 + qo, p2 + po, middle - kUp);
    Face(b, back, p0 + po, q0 + qo, q2 + qo, p2 + po, roadSide);
  }
  return b.Build("BarrierWall");
}

std::shared_ptr<const Mesh> CheckpointGateMesh(float roadWidth) {
  // Shared by every gate of the same width: a track's gates mostly are.
  static std::map<int, std::shared_ptr<const Mesh>> made;
  // Width in whole centimetres, so that nearly equal floats find the same entry. The mesh is sized
  // from the key rather than from roadWidth, which makes it independent of which width came first.
  // The map has no lock, so calls must not overlap between threads.
  const int key = static_cast<int>(std::lround(roadWidth * 100.0f));
  if (auto it = made.find(key); it != made.end()) {
    return it->second;
  }
  // Half the road plus the post offset: 12 m gives key 1200, 6.0 + 1.9 = 7.9 m. X runs across the
  // road and y = 0 is its surface. Posts are sub-mesh 0 and the beam sub-mesh 1.
  const float x = static_cast<float>(key) / 200.0f + kPostOffset;
  constexpr float kHeight = 6.2f;
  MeshBuilder b(2);
  b.SetSubMesh(0);
  for (float side : {-1.0f, 1.0f}) {
    b.Box({side * x - 0.2f, -0.1f, -0.2f}, {side * x + 0.2f, kHeight, 0.2f});
  }
  b.SetSubMesh(1);
  b.Box({-x + 0.2f, kHeight - 0.35f, -0.1f}, {x - 0.2f, kHeight - 0.05f, 0.1f});
  return made.emplace(key, b.Build("CheckpointGate")).first->second;
}

std::shared_ptr<const Mesh> FinishArchMesh(float roadWidth) {
  static std::map<int, std::shared_ptr<const Mesh>> made;
  const int key = static_cast<int>(std::lround(roadWidth * 100.0f));
  if (auto it = made.find(key); it != made.end()) {
    return it->second;
  }
  const float half = static_cast<float>(key) / 200.0f;
  const float x = half + kPostOffset;
  constexpr float kTop = 7.0f;
  constexpr float kBannerDepth = 1.2f;
  MeshBuilder b(2);
  b.SetSubMesh(0);
  b.SetColor({0.85f, 0.1f, 0.1f, 1.0f});
  for (float side : {-1.0f, 1.0f}) {
    b.Box({side * x - 0.3f, -0.1f, -0.3f}, {side * x + 0.3f, kTop, 0.3f});
  }
  // The checkered strip across the road, two rows of squares about a metre wide.
  const int columns = std::max(4, static_cast<int>(std::lround(half * 2.0f)));
  const float dx = half * 2.0f / static_cast<float>(columns);
  const std::array<float, 3> rows = {-0.8f, 0.0f, 0.8f};
  for (int c = 0; c < columns; ++c) {
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
      b.SetColor((c + static_cast<int>(r)) % 2 == 0 ? kPaintWhite : kCheckerDark);
      const float x0 = -half + dx * static_cast<float>(c);
      FlatQuad(b, {x0, kFinishLift, rows[r]}, {x0 + dx, kFinishLift, rows[r]},
               {x0 + dx, kFinishLift, rows[r + 1]}, {x0, kFinishLift, rows[r + 1]});
    }
  }
  b.SetSubMesh(1);
  const int bannerColumns = std::max(6, static_cast<int>(std::lround(x * 2.0f / 1.0f)));
  // The banner fills the space between the inner faces of the posts. For a 12 m road that is 15.2
  // m in 16 columns, so squares of 0.95 by 0.6 m.
  CheckeredBox(b, {-x + 0.3f, kTop - kBannerDepth, -0.15f}, {x - 0.3f, kTop, 0.15f}, bannerColumns, 2,
               kPaintWhite, kCheckerDark);
  return made.emplace(key, b.Build("FinishArch")).first->second;
}

std::shared_ptr<Mesh> GroundMesh(const TrackLayout& track) {
  glm::vec2 lo(0.0f);
  glm::vec2 hi(0.0f);
  bool first = true;
  // The first point replaces the starting zeros; otherwise the origin would be pulled into the
  // bounds of a track that lies far from it.
  auto grow = [&](const glm::vec3& p) {
    const glm::vec2 q(p.x, p.z);
    lo = first ? q : glm::min(lo, q);
    hi = first ? q : glm::max(hi, q);
    first = false;
  };
  for (const TrackLayout::Sample& s : track.centreLine) {
    grow(s.position);
  }
  for (const TrackLayout::SceneryItem& item : track.scenery) {
    grow(item.position);
  }
  for (const TrackLayout::CameraPoint& c : track.cameraPoints) {
    grow(c.position);
  }
  // The margin is added on each side, so a track 600 m across gets 2400 m of ground in patches of
  // 200 m. With no points at all the ground is 1800 m square around the origin.
  lo -= glm::vec2(kGroundMargin);
  hi += glm::vec2(kGroundMargin);
  MeshBuilder b(1);
  const glm::vec2 cell = (hi - lo) / static_cast<float>(kGroundPatches);
  for (int i = 0; i < kGroundPatches; ++i) {
    for (int k = 0; k < kGroundPatches; ++k) {
      const float x0 = lo.x + cell.x * static_cast<float>(i);
      const float z0 = lo.y + cell.y * static_cast<float>(k);
      // Shades of white: the material's grass colour makes them green, sand or snow.
      b.SetColor(
          Shaded(Color::White(), 0.9f + 0.16f * Hash01(static_cast<unsigned>(i), static_cast<unsigned>(k))));
      // One level plane just below height 0, whatever height the road has.
      const float y = -kGroundDrop;
      FlatQuad(b, {x0, y, z0}, {x0 + cell.x, y, z0}, {x0 + cell.x, y, z0 + cell.y}, {x0, y, z0 + cell.y});
    }
  }
  return b.Build("Ground");
}

std::shared_ptr<const Mesh> SceneryModel(std::string_view kind) {
  // The transparent comparator lets find() take the string_view directly; a string is made just
  // for storing a new kind.
  static std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> made;
  if (auto it = made.find(kind); it != made.end()) {
    return it->second;
  }
  std::shared_ptr<Mesh> mesh;
  if (kind == "tree") {
    mesh = Tree();
  } else if (kind == "pine") {
    mesh = Pine();
  } else if (kind == "rock") {
    mesh = Rock();
  } else if (kind == "house") {
    mesh = House();
  } else if (kind == "grandstand") {
    mesh = Grandstand();
  } else if (kind == "tyres") {
    mesh = Tyres();
  } else if (kind == "cone") {
    mesh = Cone();
  } else if (kind == "sign") {
    mesh = Sign();
  } else {
    // Reached by "crate" and by unknown kinds alike. SceneryMaterials falls back the same way, so
    // mesh and material still match.
    mesh = Crate();
  }
  return made.emplace(std::string(kind), std::move(mesh)).first->second;
}

// Makes new materials on each call, one per sub-mesh in sub-mesh order. White is used where the
// model's own vertex colours should show unchanged: seats, tyres and the sign board. A new kind
// needs a branch both here and in SceneryModel.
std::vector<std::shared_ptr<Material>> SceneryMaterials(std::string_view kind, const LevelTheme& theme) {
  auto m = [](const char* name, const Color& c) { return Material::Create(name, c); };
  if (kind == "tree") {
    return {m("Bark", theme.bark), m("Leaves", theme.leaves)};
  }
  if (kind == "pine") {
    return {m("Bark", theme.bark), m("Needles", theme.needles)};
  }
  if (kind == "rock") {
    return {m("Rock", theme.rock)};
  }
  if (kind == "house") {
    return {m("HouseWall", theme.houseWall), m("HouseRoof", theme.houseRoof),
            m("HouseOpening", {0.18f, 0.2f, 0.25f, 1.0f})};
  }
  if (kind == "grandstand") {
    return {m("StandFrame", kConcrete), m("StandSeats", Color::White()), m("StandRoof", theme.standRoof)};
  }
  if (kind == "tyres") {
    return {m("TyreStack", Color::White())};
  }
  if (kind == "cone") {
    return {m("Cone", {1.0f, 0.45f, 0.05f, 1.0f})};
  }
  if (kind == "sign") {
    return {m("SignPost", {0.55f, 0.56f, 0.58f, 1.0f}), m("SignBoard", Color::White())};
  }
  return {m("Crate", {0.6f, 0.45f, 0.3f, 1.0f})};
}

}  // namespace rv::content
