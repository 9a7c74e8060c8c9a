#include "content/RaceRecording.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "content/CarLoader.h"
#include "content/CarMeshes.h"
#include "platform/core/DataFile.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/racing/MapMarker.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "progress/ProgressKeys.h"
#include "race/Ghost.h"
#include "race/GhostRecorder.h"
#include "race/MiniMap.h"
#include "race/RaceRecorder.h"

namespace rv::content {

namespace {

// How much of the ghost shows: enough to follow, little enough to read as not a car to hit.
constexpr float kGhostAlpha = 0.35f;
constexpr float kGhostMarkerScale = 7.0f;

// A ghost file that cannot be read is set aside, never deleted, and never read again.
void SetAside(const std::string& path, const std::string& error) {
  const std::string aside = DataFile::UnusedAsideName(path, "corrupt");
  std::error_code ec;
  if (!aside.empty()) {
    // With an error_code a failed move does not throw: the file stays, the log says so and the
    // scene is still built.
    std::filesystem::rename(path, aside, ec);
  }
  Log::Warning("Ghost file " + path + " is damaged (" + error +
               "): " + (aside.empty() || ec ? std::string("left where it is") : "moved aside as " + aside) +
               "; the race goes on without a ghost");
}

// The track's length at the top speed of the fastest car of the game: no lap is quicker.
float ShortestLapSeconds(const TrackLayout& track) {
  const CarSetResult& cars = ShippedCars();
  float fastest = 0.0f;
  for (const CarModel& car : cars.garage) {
    fastest = std::max(fastest, car.handling.topSpeed);
  }
  for (float rung : cars.opponentBestRung) {
    fastest = std::max(fastest, cars.ladder.At(rung, 1000.0f).topSpeed);
  }
  return fastest > 0.0f ? track.lapLength / fastest : 0.0f;
}

void SeeThrough(GameObject& root) {
  for (MeshRenderer* renderer : root.GetComponentsInChildren<MeshRenderer>(true)) {
    for (std::shared_ptr<Material>& m : renderer->materials) {
      // Materials are held by shared pointer, so fading the original would fade whatever else uses
      // it; each slot gets its own copy.
      auto copy = std::make_shared<Material>(*m);
      copy->color.a = kGhostAlpha;
      m = std::move(copy);
    }
  }
}

void RenameMount(Transform& t) {
  for (Transform* child : t.Children()) {
    if (child->gameObject().Name() == kCarCameraMountName) {
      child->gameObject().SetName("GhostCameraMount");
    }
    RenameMount(*child);
  }
}

void AddGhost(World& world, race::GhostLap lap) {
  GameObject* ghost = world.CreateObject("Ghost");
  // Cars count from 1, looks from 0: car 3 takes look 2, while a car outside 1 to 6, such as 0 or
  // 7, takes look 0.
  const std::size_t look = static_cast<std::size_t>(lap.car >= 1 && lap.car <= 6 ? lap.car - 1 : 0);
  AddCarBody(world, *ghost, GarageCarLooks()[look]);
  // The roof camera's mount belongs to the racing car alone: cameras look it up by name.
  RenameMount(ghost->transform());
  SeeThrough(*ghost);
  ghost->AddComponent<race::Ghost>()->lap = std::move(lap);

  // On the minimap too: a pale car shape over it, drawn by the map's camera only.
  GameObject* marker = world.CreateObject("GhostMapMarker");
  marker->SetLayer(Layers::NameToLayer(race::MiniMap::kLayerName));
  marker->transform().SetLocalScale(glm::vec3(kGhostMarkerScale));
  marker->AddComponent<MeshFilter>()->mesh = CarBodyMesh(GarageCarLooks()[look].shape);
  marker->AddComponent<MeshRenderer>()->SetMaterial(
      Material::Create("GhostMapMarker", {1.0f, 1.0f, 1.0f, 0.6f}, /*unlit=*/true));
  marker->AddComponent<MapMarker>()->SetTarget(ghost);
}

}  // namespace

void AddRaceRecording(World& world, const RaceSetup& setup) {
  world.CreateObject("RaceRecorder")->AddComponent<race::RaceRecorder>();

  const std::string directory = race::RaceRecorder::Settings().directory;
  const int level = setup.level;
  const int car = setup.garagePosition;
  auto* laps = world.CreateObject("GhostRecorder")->AddComponent<race::GhostRecorder>();
  laps->directory = directory;
  laps->level = level;
  laps->car = car;
  laps->player = world.FindByNameIncludingInactive("VehiclePlayers[" + std::to_string(car - 1) + "]");
  laps->shortestSeconds = ShortestLapSeconds(*setup.track);
  if (directory.empty() || level == 0) {
    return;
  }
  const std::string path = race::GhostLap::PathFor(directory, level);
  race::GhostLap lap;
  const std::string error = race::GhostLap::Load(path, level, lap, laps->shortestSeconds);
  if (error == "absent") {
    return;
  }
  if (!error.empty()) {
    SetAside(path, error);
    return;
  }
  laps->bestSeconds = lap.lapSeconds;
  if (progress::kGhostOff.Get() == 1) {
    Log::Info("Ghost switched off in the settings");
    return;
  }
  AddGhost(world, std::move(lap));
}

}  // namespace rv::content
