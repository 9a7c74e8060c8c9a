#pragma once

#include <cstddef>
#include <string_view>

#include "content/TrackLayout.h"

namespace rv {
class World;
}

namespace rv::content {

/// What the race looks like, added to a race scene once BuildRaceScene has built it on `track`; it
/// finds the scene's objects by name and adds only visuals (layer Default), never a collider or a
/// trigger:
/// - the road surface on every "Collider-Road" piece (same triangles as its collider, material
///   "Road"), and paint on the road in "RoadMarkings" pieces and "StartGrid";
/// - walls "BarrierWall-Left" / "BarrierWall-Right" along the "Barrier-Left" / "Barrier-Right"
///   colliders, when the scene has them;
/// - a light gate ("Gate") on every numbered checkpoint and the finish arch with its checkered strip
///   ("FinishArch") on "FinishLiner";
/// - the scenery of each kind merged, per area, into "SceneryMesh-<kind>" objects (the "Scenery-<kind>"
///   objects stay as they are, without a renderer of their own), and the grass on "Ground";
/// - the level's sky, fog and ambient light ("RenderSettings") and its sun ("Sun");
/// - a body, wheels and the roof camera mount on every garage car and opponent.
/// The visuals of the track and the land, the sky and the sun are children of one root object,
/// "RaceDressing"; a scene that has it is dressed already and a second call changes nothing.
void DressRaceScene(World& world, const TrackLayout& track);

inline constexpr std::string_view kRaceDressingName = "RaceDressing";

/// The segments of centre line that one "RoadMarkings" or "BarrierWall-*" piece covers.
inline constexpr std::size_t kTrackDressingPiece = 64;
/// Scenery is merged over squares of this side, in metres, so that a camera culls what it cannot see.
inline constexpr float kSceneryArea = 200.0f;

}  // namespace rv::content
