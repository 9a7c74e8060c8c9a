#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace rv::content {

/// Plain triangle geometry in world units (metres), made from a track's centre line: what the road
/// renderer and the road collider both take. Triangles wind so that cross(b - a, c - a) points along
/// the vertex normals.
struct TrackMesh {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  /// u across (0 at the left edge, 1 at the right), v along the road in road widths from the line.
  std::vector<glm::vec2> uvs;
  std::vector<std::uint32_t> indices;
};

/// Where a track puts what a race needs. Checkpoints are listed in driving order (checkpoint c at
/// index c - 1); every other position is a point on the track. The race scene is built from this alone,
/// so a new track is new data, not new wiring.
///
/// Distances are metres along the centre line in the direction of travel, 0 at the finish line; every
/// helper taking a distance wraps it into the lap, so -8 means 8 m before the finish line. "Right" is
/// the driver's right: cross(up, direction of travel), +X when driving along +Z.
struct TrackLayout {
  struct Checkpoint {
    glm::vec3 position{0.0f};
    /// Passing it arms the finish line for the player's next lap.
    bool armsFinish = false;
    /// Direction of travel at the checkpoint (unit length): the way the checkpoint must face.
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    /// Where it stands along the centre line.
    float distance = 0.0f;
  };

  /// One point of the smoothed centre line; points are spaced evenly along the lap.
  struct Sample {
    glm::vec3 position{0.0f};
    /// Direction of travel, unit length.
    glm::vec3 tangent{0.0f, 0.0f, 1.0f};
    /// Road width here, edge to edge, metres.
    float width = 0.0f;
    float distance = 0.0f;
    /// 1 / turn radius in 1/m: positive while the road bends right, negative while it bends left.
    float curvature = 0.0f;
  };

  /// A fixed camera mount beside the track, looking at the road.
  struct CameraPoint {
    glm::vec3 position{0.0f};
    glm::vec3 lookAt{0.0f};
  };

  /// Decoration off the road; `kind` names the model ("tree", "pine", "rock", "house", "grandstand",
  /// "tyres", "cone", "sign").
  struct SceneryItem {
    std::string kind;
    glm::vec3 position{0.0f};
    float scale = 1.0f;
    /// Turn about +Y in radians; 0 faces +Z.
    float yaw = 0.0f;
  };

  /// Result of projecting a world point onto the centre line.
  struct Location {
    float distance = 0.0f;
    /// Metres to the right of the centre line (negative: to the left), measured level.
    float lateral = 0.0f;
  };

  enum class Side { Left, Right };

  std::string name;
  /// 1 (gentlest) to 10 (hardest).
  int difficulty = 1;
  /// Default road width, metres; the samples carry the width at each point.
  float roadWidth = 12.0f;
  /// Whether the scene puts walls along both road edges.
  bool barriers = false;
  /// The authored loop, first point at the finish line; the last point joins the first.
  std::vector<glm::vec3> controlPoints;
  /// The smoothed loop, sample 0 at the finish line; empty for a layout made of positions only.
  std::vector<Sample> centreLine;
  float lapLength = 0.0f;
  /// The line the AI drives: one point per centre-line sample, cutting to the inside of bends and
  /// always at least a car's width inside the road edge.
  std::vector<glm::vec3> racingLine;

  std::vector<Checkpoint> checkpoints;
  glm::vec3 finishLine{0.0f};
  /// Driving direction at the finish line.
  glm::vec3 finishForward{0.0f, 0.0f, 1.0f};
  /// Start grid, pole first: six slots, the player's car in slot 0's place and the opponents after it.
  std::vector<glm::vec3> grid;
  /// Chime gates the player drives through, and the two reset triggers.
  std::vector<glm::vec3> markers;
  glm::vec3 markerReset{0.0f};
  glm::vec3 checkpointReset{0.0f};
  /// Mounts for the roaming race camera ("Camera_Point" objects).
  std::vector<CameraPoint> cameraPoints;
  std::vector<SceneryItem> scenery;

  /// Smooths `controlPoints` into `centreLine` (centripetal Catmull-Rom, one sample about every
  /// `spacing` metres, usually 2), sets `lapLength`, `finishLine`, `finishForward` and the racing line.
  /// `widths` gives the road width at each control point (empty: `roadWidth` everywhere). Needs at
  /// least 4 control points, no two neighbours (the last and the first included) in the same place.
  void SmoothCentreLine(const std::vector<float>& widths = {}, float spacing = 2.0f);

  /// Distance wrapped into [0, lapLength).
  float WrapDistance(float distance) const;
  /// How far ahead `to` lies from `from` driving forward, in [0, lapLength).
  float DistanceAhead(float from, float to) const;
  /// Point on the centre line, interpolated between samples.
  glm::vec3 PointAt(float distance) const;
  /// Point `lateral` metres to the right of the centre line (negative: left), at the line's height.
  glm::vec3 OffsetPointAt(float distance, float lateral) const;
  /// Direction of travel (unit length).
  glm::vec3 TangentAt(float distance) const;
  /// The driver's right at that point, level and unit length.
  glm::vec3 RightAt(float distance) const;
  float WidthAt(float distance) const;
  /// 1/m, positive bending right; see Sample::curvature.
  float CurvatureAt(float distance) const;
  /// Point of the racing line beside that centre-line distance.
  glm::vec3 RacingPointAt(float distance) const;

  /// Nearest point of the whole centre line to `point` (level distance): where a car is on the lap.
  /// Costs one pass over the samples; prefer LocateNear once a car's distance is known.
  Location Locate(const glm::vec3& point) const;
  /// Like Locate, but searching only the samples within `window` metres of `nearDistance`: the cheap
  /// per-step lookup for a car whose distance last step was `nearDistance` (a window of 30 m is ample).
  Location LocateNear(const glm::vec3& point, float nearDistance, float window) const;
  float NearestDistance(const glm::vec3& point) const { return Locate(point).distance; }

  /// The road surface: a closed ribbon with two vertices (left edge, right edge) per sample plus a
  /// repeat of the first pair at the end, so the texture runs on across the seam; normals face up.
  TrackMesh RoadMesh() const;
  /// A wall of `height` metres along one road edge, `gap` metres outside it, facing the road.
  TrackMesh BarrierMesh(Side side, float height = 1.2f, float gap = 1.0f) const;
};

/// Answers TrackLayout::Locate for many points of one layout (the loader's check of every scenery
/// item against the whole road) without a pass over every sample each time: the line is cut into
/// runs of samples, each held in a circle, and only the runs whose circle comes near enough to hold
/// the nearest point are searched, in order. The answer is Locate's to the bit. Holds the layout by
/// reference; build it again once the centre line changes.
class RoadLocator {
 public:
  explicit RoadLocator(const TrackLayout& track);
  TrackLayout::Location Locate(const glm::vec3& point) const;

 private:
  struct Run {
    glm::dvec2 centre{0.0};
    double radius = 0.0;
  };
  const TrackLayout& track_;
  std::vector<Run> runs_;
};

/// A small closed loop for tests: an octagon of 180 by 240 metres driven anticlockwise, eight
/// checkpoints, the finish line on the start straight, with its centre line smoothed.
TrackLayout TestTrack();

}  // namespace rv::content
