#include "content/RaceDressing.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "content/CarMeshes.h"
#include "content/CarModels.h"
#include "content/MeshBuilder.h"
#include "content/TrackVisuals.h"
#include "garage/CarColorLoader.h"
#include "garage/CarID.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/GraphicsQuality.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/physics/CarController.h"
#include "race/CarShadow.h"
#include "race/RacerSlots.h"

namespace rv::content {

namespace {

using race::RacerSlots;

constexpr std::string_view kSceneryPrefix = "Scenery-";

void Show(GameObject& o, std::shared_ptr<const Mesh> mesh, std::vector<std::shared_ptr<Material>> materials) {
  // Existing objects passed in, such as road pieces and the ground, move to this layer too,
  // whatever layer they had.
  o.SetLayer(Layers::kDefault);
  o.AddComponent<MeshFilter>()->mesh = std::move(mesh);
  o.AddComponent<MeshRenderer>()->materials = std::move(materials);
}

GameObject* Visual(World& world, const std::string& name, std::shared_ptr<const Mesh> mesh,
                   std::vector<std::shared_ptr<Material>> materials, GameObject* parent = nullptr) {
  GameObject* o = world.CreateObject(name, parent != nullptr ? &parent->transform() : nullptr);
  Show(*o, std::move(mesh), std::move(materials));
  return o;
}

std::shared_ptr<Material> Glowing(const char* name, const Color& color, float emission) {
  auto m = Material::Create(name, color);
  m->emission = emission;
  return m;
}

float RoadWidthAt(const TrackLayout& track, const glm::vec3& position) {
  // With a centre line, the position is turned into a distance along the track and the width is
  // read there; without one, the track's general width stands in.
  return track.centreLine.empty() ? track.roadWidth : track.WidthAt(track.Locate(position).distance);
}

void DressRoad(World& world, GameObject& root, const TrackLayout& track,
               const std::vector<GameObject*>& objects, const LevelTheme& theme) {
  const auto road = Material::Create("Road", theme.road);
  for (GameObject* o : objects) {
    // A piece that already has a mesh is left alone, since Show would add a second filter and
    // renderer to it.
    if (o->Name() != "Collider-Road" || o->GetComponent<MeshFilter>() != nullptr) {
      continue;
    }
    if (const auto* collider = o->GetComponent<MeshCollider>()) {
      Show(*o, RoadSurfaceMesh(collider->Vertices(), collider->Indices()), {road});
    }
  }
  // Fewer than two points make no segment to paint along; the start grid is skipped as well.
  if (track.centreLine.size() < 2) {
    return;
  }
  const auto paint = Material::Create("RoadMarkings", Color::White());
  for (const SegmentRange& range : SegmentPieces(track, kTrackDressingPiece)) {
    std::shared_ptr<const Mesh> marks = RoadMarkingsMesh(track, range);
    if (marks->TriangleCount() > 0) {
      Visual(world, "RoadMarkings", std::move(marks), {paint}, &root);
    }
  }
  if (!track.grid.empty()) {
    Visual(world, "StartGrid", StartGridMesh(track), {paint}, &root);
  }
}

void DressBarriers(World& world, GameObject& root, const TrackLayout& track, const LevelTheme& theme) {
  if (track.centreLine.size() < 2) {
    return;
  }
  const auto wall = Material::Create("Barrier", Color::White());
  const std::pair<TrackLayout::Side, const char*> sides[] = {{TrackLayout::Side::Left, "Left"},
                                                             {TrackLayout::Side::Right, "Right"}};
  for (const auto& [side, name] : sides) {
    // Walls only where the scene has the colliders that make them solid.
    if (world.FindByNameIncludingInactive(std::string("Barrier-") + name) == nullptr) {
      continue;
    }
    for (const SegmentRange& range : SegmentPieces(track, kTrackDressingPiece)) {
      // Both sides share one white material; the theme's band colour goes into the mesh instead.
      Visual(world, std::string("BarrierWall-") + name,
             BarrierWallMesh(track, side, range, theme.barrierBand), {wall}, &root);
    }
  }
}

void DressGates(World& world, const TrackLayout& track, const LevelTheme& theme) {
  const auto post = Material::Create("GatePost", theme.gate);
  // The fixed 0.4 keeps the lamps glowing when the theme's lampGlow is 0; a lampGlow of 0.6 gives
  // 1.0. The finish banner uses lampGlow alone.
  const auto lamp = Glowing("GateLamp", {1.0f, 0.96f, 0.85f, 1.0f}, 0.4f + theme.lampGlow);
  for (GameObject* checkpoint : world.FindAllByTag(RacerSlots::kCheckpointTag)) {
    const float width = RoadWidthAt(track, checkpoint->transform().Position());
    // A gate is a child of its checkpoint, not of the root, so it takes its placement from there.
    // Material order matters, as material i pairs with sub-mesh i.
    Visual(world, "Gate", CheckpointGateMesh(width), {post, lamp}, checkpoint);
  }
  if (GameObject* finish = world.FindByNameIncludingInactive("FinishLiner")) {
    const float width = RoadWidthAt(track, finish->transform().Position());
    Visual(
        world, "FinishArch", FinishArchMesh(width),
        {Material::Create("Finish", Color::White()), Glowing("FinishBanner", Color::White(), theme.lampGlow)},
        finish);
  }
}

void DressScenery(World& world, GameObject& root, const std::vector<GameObject*>& objects,
                  const LevelTheme& theme) {
  // (kind, area x, area z, share) -> the items standing there, merged into one mesh. Each item goes
  // to one of the three shares a lower graphics quality leaves out, in turn, so that what is left
  // is spread as evenly as the whole.
  std::map<std::tuple<std::string, int, int, RenderDetail>, std::vector<GameObject*>> groups;
  std::size_t count = 0;
  for (GameObject* o : objects) {
    const std::string& name = o->Name();
    if (name.size() <= kSceneryPrefix.size() || name.compare(0, kSceneryPrefix.size(), kSceneryPrefix) != 0) {
      continue;
    }
    const glm::vec3 p = o->transform().Position();
    const int ax = static_cast<int>(std::floor(p.x / kSceneryArea));
    const int az = static_cast<int>(std::floor(p.z / kSceneryArea));
    groups[{name.substr(kSceneryPrefix.size()), ax, az, GraphicsQuality::SceneryShareOf(count++)}].push_back(o);
  }
  std::map<std::string, std::vector<std::shared_ptr<Material>>> materials;
  for (const auto& [key, items] : groups) {
    const std::string& kind = std::get<0>(key);
    const std::shared_ptr<const Mesh> model = SceneryModel(kind);
    MeshBuilder merged(model->DrawnSubMeshes().size());
    for (GameObject* item : items) {
      merged.Append(*model, item->transform().LocalToWorld());
    }
    auto [it, added] = materials.try_emplace(kind);
    if (added) {
      it->second = SceneryMaterials(kind, theme);
    }
    Visual(world, "SceneryMesh-" + kind, merged.Build("Scenery-" + kind), it->second, &root)
        ->GetComponent<MeshRenderer>()
        ->detail = std::get<3>(key);
  }
}

void DressLand(World& world, GameObject& root, const TrackLayout& track, const LevelTheme& theme) {
  if (GameObject* ground = world.FindByNameIncludingInactive("Ground")) {
    if (ground->GetComponent<MeshFilter>() == nullptr) {
      Show(*ground, GroundMesh(track), {Material::Create("Grass", theme.grass)});
    }
  }
  auto* sky = world.CreateObject("RenderSettings", &root.transform())->AddComponent<RenderSettings>();
  sky->skyTop = theme.skyTop;
  sky->skyHorizon = theme.skyHorizon;
  sky->ambient = theme.ambient;
  sky->fogColor = theme.fogColor;
  sky->fogStart = theme.fogStart;
  sky->fogEnd = theme.fogEnd;

  GameObject* sunObject = world.CreateObject("Sun", &root.transform());
  auto* sun = sunObject->AddComponent<Light>();
  sun->color = theme.sunColor;
  sun->intensity = theme.sunIntensity;
  const float elevation = glm::radians(theme.sunElevation);
  const float heading = glm::radians(theme.sunHeading);
  // A unit vector, with heading 0 toward +Z and 90 toward +X. Elevation 30 and heading 90 give
  // about (0.87, 0.5, 0), which puts the sun near (433, 250, 0).
  const glm::vec3 towardSun(std::cos(elevation) * std::sin(heading), std::sin(elevation),
                            std::cos(elevation) * std::cos(heading));
  // The position has to be set before LookAt, which aims from wherever the object stands.
  sunObject->transform().SetPosition(towardSun * 500.0f);
  // The light shines along the object's forward axis: from the sun toward the land.
  sunObject->transform().LookAt(glm::vec3(0.0f));
}

// A patch 1 m square in the x-z plane, facing up: a rounded rectangle dark in its middle (vertex alpha 1)
// and fading to nothing at its rim (alpha 0), so that one blended draw gives a soft edge.
std::shared_ptr<const Mesh> ShadowMesh() {
  static const std::shared_ptr<const Mesh> patch = [] {
    auto mesh = std::make_shared<Mesh>("CarShadow");
    constexpr int kSides = 24;
    constexpr float kCore = 0.75f;  // the share of the size that is fully dark: about the car
    auto ring = [](float angle, float radius) {
      // A squarish ellipse (|x|^4 + |z|^4 = r^4): a car's outline more than a disc's.
      const float c = std::cos(angle);
      const float s = std::sin(angle);
      return glm::vec3(radius * std::copysign(std::sqrt(std::fabs(c)), c), 0.0f,
                       radius * std::copysign(std::sqrt(std::fabs(s)), s));
    };
    mesh->positions.push_back({0.0f, 0.0f, 0.0f});
    mesh->colors.push_back({1.0f, 1.0f, 1.0f, 1.0f});
    for (int i = 0; i < kSides; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kSides;
      mesh->positions.push_back(ring(a, 0.5f * kCore));
      mesh->colors.push_back({1.0f, 1.0f, 1.0f, 1.0f});
      mesh->positions.push_back(ring(a, 0.5f));
      mesh->colors.push_back({1.0f, 1.0f, 1.0f, 0.0f});
    }
    // Given anticlockwise seen from above; drawn face up only (clockwise is the front), as nothing
    // looks at a shadow from under the ground.
    auto face = [&mesh](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
      mesh->indices.insert(mesh->indices.end(), {a, c, b});
    };
    for (int i = 0; i < kSides; ++i) {
      const auto inner = static_cast<std::uint32_t>(1 + 2 * i);
      const auto nextInner = static_cast<std::uint32_t>(1 + 2 * ((i + 1) % kSides));
      face(0, inner, nextInner);
      face(inner, inner + 1, nextInner + 1);
      face(inner, nextInner + 1, nextInner);
    }
    mesh->normals.assign(mesh->positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
    mesh->RecalculateBounds();
    return mesh;
  }();
  return patch;
}

// Every racing car's shadow: a child of the car, so it goes with it when the car is switched off, laid
// on the ground by its own component each frame. A material of its own, as it fades with height.
void AddShadow(World& world, GameObject& car, const CarShape& shape) {
  GameObject* o = Visual(world, "CarShadow", ShadowMesh(),
                         {Material::Create("CarShadow", {0.0f, 0.0f, 0.0f, 0.55f})}, &car);
  // The low quality preset leaves shadows out.
  o->GetComponent<MeshRenderer>()->detail = RenderDetail::Shadow;
  auto* shadow = o->AddComponent<race::CarShadow>();
  // A little wider and longer than the body, as a sun high overhead throws it.
  shadow->width = shape.width + 0.9f;
  shadow->length = shape.length + 1.2f;
  const auto* controller = car.GetComponent<CarController>();
  shadow->restHeight = -GroundBelowCar(controller != nullptr ? controller->Handling() : CarHandling::Defaults());
}

void DressCars(World& world) {
  for (std::size_t k = 0; k < GarageCarLooks().size(); ++k) {
    const std::string name = "VehiclePlayers[" + std::to_string(k) + "]";
    if (GameObject* car = world.FindByNameIncludingInactive(name)) {
      // The garage's id for this car: the paint saved for it there goes on as the race starts.
      GameObject* body = AddCarBody(world, *car, GarageCarLooks()[k]);
      body->AddComponent<garage::CarID>()->carID = std::string(GarageCars()[k].name);
      body->AddComponent<garage::CarColorLoader>()->materialIndex = kCarPaint;
      AddShadow(world, *car, GarageCarLooks()[k].shape);
    }
  }
  for (std::size_t n = 0; n < OpponentCarLooks().size(); ++n) {
    if (GameObject* car = world.FindByNameIncludingInactive(RacerSlots::kTags[n + 1])) {
      AddCarBody(world, *car, OpponentCarLooks()[n]);
      AddShadow(world, *car, OpponentCarLooks()[n].shape);
    }
  }
}

}  // namespace

void DressRaceScene(World& world, const TrackLayout& track) {
  // Once per scene: a second call would lay every wall and tree twice over the first.
  if (world.FindByNameIncludingInactive(kRaceDressingName) != nullptr) {
    return;
  }
  const LevelTheme& theme = ThemeFor(track);
  // A copy: dressing adds objects while it walks the ones the scene was built with.
  const std::vector<GameObject*> objects = world.Objects();
  // Created after the copy, so neither the root nor any visual added below turns up in `objects`.
  GameObject* root = world.CreateObject(std::string(kRaceDressingName));
  DressRoad(world, *root, track, objects, theme);
  DressBarriers(world, *root, track, theme);
  DressGates(world, track, theme);
  DressScenery(world, *root, objects, theme);
  DressLand(world, *root, track, theme);
  DressCars(world);
}

}  // namespace rv::content
