#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/TrackLayout.h"
#include "platform/core/Color.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace rv::content {

/// The look of a level: its sky, sun and fog, and the colours of the land and of what stands on it.
struct LevelTheme {
  std::string name;
  Color skyTop;
  Color skyHorizon;
  Color ambient;
  Color fogColor;
  float fogStart = 250.0f;
  float fogEnd = 900.0f;
  Color sunColor;
  float sunIntensity = 1.0f;
  /// Where the sun stands: degrees above the horizon, and compass degrees from +Z toward +X.
  float sunElevation = 50.0f;
  float sunHeading = 30.0f;
  Color grass;
  Color road;
  Color barrierBand;
  Color gate;
  Color bark;
  Color leaves;
  Color needles;
  Color rock;
  Color houseWall;
  Color houseRoof;
  Color standRoof;
  /// Glow of lamps, gate lights and the finish banner: stronger where the light is low.
  float lampGlow = 0.3f;
};

/// The ten levels' looks from data/themes.json, level 1 first (meadow, riverside, quarry, harbour,
/// pinewood, canyon, summit, forest, cliffside at sunset, and the last one at dusk). Levels outside 1
/// to 10 take level 1's.
const LevelTheme& ThemeForLevel(int level);
/// The look of a track: the level it is (its difficulty is its level number).
const LevelTheme& ThemeFor(const TrackLayout& track);

// --- road ---------------------------------------------------------------------------------------

/// The road surface drawn exactly where its collider is: the same triangles (vertex positions and
/// order), flat-shaded.
std::shared_ptr<Mesh> RoadSurfaceMesh(const std::vector<glm::vec3>& vertices,
                                      const std::vector<std::uint32_t>& indices);

/// The centre-line segments [first, last) of a track (segment j runs from sample j to sample j + 1,
/// the last one back to sample 0), in pieces of about `perPiece` segments.
struct SegmentRange {
  std::size_t first = 0;
  std::size_t last = 0;
};
std::vector<SegmentRange> SegmentPieces(const TrackLayout& track, std::size_t perPiece);

/// Paint on the road over those segments, a hair above it: white edge lines, the dashed centre line
/// and, in tight bends, red and white kerbs just off the road's edge. Vertex-coloured; empty (no
/// triangles) where there is nothing to paint.
std::shared_ptr<Mesh> RoadMarkingsMesh(const TrackLayout& track, SegmentRange range);
/// The start grid's boxes painted on the road and the checkered finish strip across it.
std::shared_ptr<Mesh> StartGridMesh(const TrackLayout& track);

/// A visible wall standing on the collider wall's road-side face along those segments (lower than the
/// collider, so that the land shows over it): concrete with a coloured band on top. Vertex-coloured.
std::shared_ptr<Mesh> BarrierWallMesh(const TrackLayout& track, TrackLayout::Side side, SegmentRange range,
                                      const Color& band);
/// Visible wall height, metres.
inline constexpr float kBarrierWallHeight = 1.1f;

/// A light gate over a road of that width, in the checkpoint's axes (across X, up Y, along Z): two
/// posts beyond the walls and a lamp beam high above the cars. Sub-meshes: posts, lamps.
std::shared_ptr<const Mesh> CheckpointGateMesh(float roadWidth);
/// The finish arch in the finish line's axes: posts (sub-mesh 0) and a checkered banner (sub-mesh 1).
std::shared_ptr<const Mesh> FinishArchMesh(float roadWidth);

/// The land: a patchwork of grass (shades of white, to be multiplied by the grass colour) under the
/// whole track and well beyond, a little below the road.
std::shared_ptr<Mesh> GroundMesh(const TrackLayout& track);
inline constexpr float kGroundDrop = 0.08f;

// --- scenery ------------------------------------------------------------------------------------

/// The model of one kind of scenery ("tree", "pine", "rock", "house", "grandstand", "tyres", "cone",
/// "sign"; anything else is a plain crate), standing on its origin and facing +Z, shared by every item
/// of that kind. Each part a closed surface facing out.
std::shared_ptr<const Mesh> SceneryModel(std::string_view kind);
/// The materials of that kind's sub-meshes in the theme's colours, new on every call.
std::vector<std::shared_ptr<Material>> SceneryMaterials(std::string_view kind, const LevelTheme& theme);

/// Polyline thinning: indices of `points` to keep, the first and last always among them, such that
/// no point left out lies farther than `tolerance` from the segment that replaces it and no segment
/// is longer than `maxLength`.
std::vector<std::size_t> ThinPolyline(const std::vector<glm::vec3>& points, float tolerance, float maxLength);

}  // namespace rv::content
