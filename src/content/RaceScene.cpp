#include "content/RaceScene.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "content/CarModels.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Collider.h"
#include "platform/core/Color.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CarController.h"
#include "platform/physics/CarInput.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/StartHold.h"
#include "platform/physics/TouchControls.h"
#include "platform/racing/AiDriver.h"
#include "platform/racing/MapMarker.h"
#include "platform/racing/RaceGate.h"
#include "platform/racing/RaceLap.h"
#include "platform/racing/RacePosition.h"
#include "platform/racing/RaceTracker.h"
#include "platform/racing/RacingLine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "race/Camerseta.h"
#include "race/CheckPoints.h"
#include "race/DownForce.h"
#include "race/FinishLine.h"
#include "race/FinishLiner.h"
#include "race/GamePauseManager.h"
#include "race/GuiManager.h"
#include "race/HighSpeedForces.h"
#include "race/PositionScreenUI.h"
#include "race/RaceManger.h"
#include "race/RacerCheckPoints.h"
#include "race/RacerSlots.h"
#include "race/ResetCCC.h"
#include "race/ResetChecks.h"
#include "race/SetControls.h"
#include "race/SpeedBasedSteering.h"
#include "race/StatisticsTest.h"

namespace rv::content {

namespace {

using race::RacerSlots;

std::string Indexed(const char* field, std::size_t i) {
  return std::string(field) + "[" + std::to_string(i) + "]";
}

GameObject* Child(World& world, const std::string& name, GameObject* parent) {
  return world.CreateObject(name, parent != nullptr ? &parent->transform() : nullptr);
}

Text* Label(World& world, const std::string& name, GameObject* parent, std::string text = {}) {
  GameObject* o = Child(world, name, parent);
  o->SetLayer(Layers::kUI);
  Text* t = o->AddComponent<Text>();
  t->text = std::move(text);
  t->color = Color::White();
  return t;
}

// Gates span the road and a little more, tall enough for a car on its suspension, and thin: the
// physics sweeps fast cars through them, so depth is not what catches a car.
constexpr float kGateHeight = 6.0f;
constexpr float kGateDepth = 2.0f;
constexpr float kGateMargin = 6.0f;

glm::vec3 TravelAt(const TrackLayout& track, const glm::vec3& position) {
  return track.centreLine.empty() ? track.finishForward : track.TangentAt(track.Locate(position).distance);
}

float WidthAt(const TrackLayout& track, const glm::vec3& position) {
  return track.centreLine.empty() ? track.roadWidth : track.WidthAt(track.Locate(position).distance);
}

GameObject* TriggerAt(World& world, const std::string& name, const glm::vec3& position,
                      const glm::vec3& forward, float width) {
  GameObject* o = world.CreateObject(name);
  o->transform().SetPosition(position);
  o->transform().LookAt(position + forward);
  auto* box = o->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = {width + kGateMargin, kGateHeight, kGateDepth};
  box->center = {0.0f, kGateHeight * 0.5f - 0.5f, 0.0f};
  return o;
}

GameObject* TriggerOnTrack(World& world, const TrackLayout& track, const std::string& name,
                           const glm::vec3& position) {
  return TriggerAt(world, name, position, TravelAt(track, position), WidthAt(track, position));
}

MeshCollider* StaticMesh(World& world, const std::string& name, const TrackMesh& mesh) {
  GameObject* o = world.CreateObject(name);
  auto* collider = o->AddComponent<MeshCollider>();
  collider->SetMesh(mesh.positions, mesh.indices);
  return collider;
}

// A long mesh is cut into pieces of about this many triangles: a wheel's ray then meets one small
// piece found by the broadphase instead of walking the tree of the whole lap, every step, for every
// wheel.
constexpr std::size_t kRoadTrianglesPerPiece = 96;
// Walls bend round whole corners; small pieces keep their boxes close to the wall, so a car on the
// road beside one is not paired with it by the broadphase every step.
constexpr std::size_t kWallTrianglesPerPiece = 96;
// Taller than a car's roof: a car that hits the wall at speed and at an angle must not ride over it.
constexpr float kBarrierHeight = 2.0f;

void StaticMeshInPieces(World& world, const std::string& name, const TrackMesh& mesh, std::size_t perPiece,
                        bool wheelsRoll) {
  const std::size_t triangles = mesh.indices.size() / 3;
  for (std::size_t first = 0; first < triangles; first += perPiece) {
    const std::size_t last = std::min(triangles, first + perPiece);
    TrackMesh piece;
    std::vector<std::uint32_t> remap(mesh.positions.size(), UINT32_MAX);
    for (std::size_t i = first * 3; i < last * 3; ++i) {
      const std::uint32_t v = mesh.indices[i];
      if (remap[v] == UINT32_MAX) {
        remap[v] = static_cast<std::uint32_t>(piece.positions.size());
        piece.positions.push_back(mesh.positions[v]);
      }
      piece.indices.push_back(remap[v]);
    }
    StaticMesh(world, name, piece)->wheelsRoll = wheelsRoll;
  }
}

Button* ButtonFor(World& world, const std::string& name, GameObject* parent, Component& target,
                  const char* operation) {
  GameObject* o = Child(world, name, parent);
  o->SetLayer(Layers::kUI);
  Button* b = o->AddComponent<Button>();
  b->onClick.AddListener(target, operation);
  return b;
}

// Every car, the player's six and the five opponents, carries the same racing parts on its root.
GameObject* Car(World& world, const std::string& name, const char* tag, const std::string& racerName,
                const CarModel& model, const glm::vec3& position, const glm::vec3& forward,
                RaceTracker& tracker) {
  GameObject* car = world.CreateObject(name);
  car->SetTag(tag);
  // Dropped a hand's breadth onto its springs rather than started inside the road.
  car->transform().SetPosition(position + glm::vec3(0.0f, 0.3f, 0.0f));
  car->transform().LookAt(car->transform().Position() + forward);
  CarController* controller = AddCar(*car, model.handling);
  car->AddComponent<race::SpeedBasedSteering>()->carController = controller;
  car->AddComponent<race::DownForce>();
  const std::string vehicleName(model.name);
  car->AddComponent<RacePosition>();
  car->AddComponent<RaceLap>()->lastLap = kCountedCrossingsToFinish;
  auto* stats = car->AddComponent<race::StatisticsTest>();
  stats->racerName = racerName;
  stats->vehicleName = vehicleName;
  tracker.Register(car);
  return car;
}

}  // namespace

void BuildRaceScene(World& world, const TrackLayout& track) {
  // Creation order is start and update order, and it matters here: the tracker places the cars, then
  // the cars' statistics read their places, then the standings show them (all in the same frame); the
  // standings zero the shared race state before any trigger can touch it, and the race clock freezes
  // time before the control-mode switch releases it.
  GameObject* trackerObject = world.CreateObject("RaceTracker");
  auto* tracker = trackerObject->AddComponent<RaceTracker>();
  GameObject* canvas = world.CreateObject("RaceCanvas");
  canvas->SetLayer(Layers::kUI);
  Text* positionLabel = Label(world, "PositionIndicator", canvas);

  // --- the ground and the road, before anything that stands on them ---
  world.CreateObject("Ground")->AddComponent<PlaneCollider>();
  if (!track.centreLine.empty()) {
    StaticMeshInPieces(world, "Collider-Road", track.RoadMesh(), kRoadTrianglesPerPiece, true);
    if (track.barriers) {
      StaticMeshInPieces(world, "Barrier-Left", track.BarrierMesh(TrackLayout::Side::Left, kBarrierHeight),
                         kWallTrianglesPerPiece, false);
      StaticMeshInPieces(world, "Barrier-Right", track.BarrierMesh(TrackLayout::Side::Right, kBarrierHeight),
                         kWallTrianglesPerPiece, false);
    }
  }

  // --- cars: the six of the garage (the chosen one is switched on at start), then the opponents ---
  std::vector<Ref<GameObject>> players;
  std::vector<Ref<GameObject>> opponents;
  auto gridAt = [&](std::size_t slot) {
    return slot < track.grid.size() ? track.grid[slot] : glm::vec3(0.0f);
  };
  std::shared_ptr<const RacingLine> line;
  if (!track.racingLine.empty()) {
    line = std::make_shared<const RacingLine>(track.racingLine);
  }
  for (std::size_t k = 0; k < GarageCars().size(); ++k) {
    // Named by garage position: all six bear the player's tag, and scripts must tell them apart.
    GameObject* car = Car(world, Indexed("VehiclePlayers", k), "PlayerCar", std::string(kPlayerRacerName),
                          GarageCars()[k], gridAt(0), TravelAt(track, gridAt(0)), *tracker);
    car->AddComponent<CarInput>();
    auto* place = car->AddComponent<race::PositionScreenUI>();
    place->index = race::type::Text;
    place->textUI = positionLabel;
    // Ready for the autopilot, which switches it on in place of the player's input.
    auto* autopilot = car->AddComponent<AiDriver>();
    autopilot->line = line;
    autopilot->skill = AutopilotSkill();
    autopilot->SetEnabled(false);
    car->SetActive(false);
    players.emplace_back(car);
  }
  for (std::size_t n = 0; n < OpponentCars().size(); ++n) {
    std::string tag(RacerSlots::kTags[n + 1]);
    const CarModel& model = OpponentCars()[n];
    GameObject* car = Car(world, tag, tag.c_str(), std::string(model.name), model, gridAt(n + 1),
                          TravelAt(track, gridAt(n + 1)), *tracker);
    car->AddComponent<race::HighSpeedForces>();
    auto* driver = car->AddComponent<AiDriver>();
    driver->line = line;
    driver->skill = OpponentSkill(static_cast<int>(n + 1));
    opponents.emplace_back(car);
  }

  GameObject* standingsObject = world.CreateObject("RaceManger");
  auto* standings = standingsObject->AddComponent<race::RaceManger>();
  standings->VehiclePlayers = players;
  standings->VehicleEnemies = opponents;

  GameObject* clockObject = world.CreateObject("GuiManager");
  auto* clock = clockObject->AddComponent<race::GuiManager>();
  clock->totalCheckpoints = static_cast<int>(track.checkpoints.size());

  // --- the race screen ---
  for (std::size_t row = 0; row < RacerSlots::kCount; ++row) {
    standings->RacerPosition[row] = Label(world, Indexed("RacerPosition", row), canvas);
    standings->RacerName[row] = Label(world, Indexed("RacerName", row), canvas);
  }
  standings->LapIndicator = Label(world, "LapIndicator", canvas, "0/2");
  standings->PositionIndicator = positionLabel;
  clock->UITimer = Label(world, "UITimer", canvas, "00:00:00");
  GameObject* wrongWay = Child(world, "WrongwayIndicator", canvas);
  wrongWay->AddComponent<Text>()->text = "WRONG WAY";
  wrongWay->SetActive(false);
  standings->WrongwayIndicator = wrongWay;
  GameObject* wrongWayImage = Child(world, "WrongWayImage", canvas);
  wrongWayImage->AddComponent<Image>()->sprite = "wrong_way";
  wrongWayImage->SetActive(false);
  standings->WrongWayImage = wrongWayImage;

  // The driving controls stay hidden through the countdown; the countdown shows them and the
  // finish line hides them again.
  GameObject* controls = Child(world, "controlsCanvas", canvas);
  Child(world, "TouchControls", controls)->AddComponent<TouchControls>();
  // After the race clock: its start releases the time the clock's start froze.
  GameObject* controlSwitch = world.CreateObject("SetControls");
  auto* setControls = controlSwitch->AddComponent<race::SetControls>();
  setControls->ArrowControls =
      &ButtonFor(world, "ArrowControls", controls, *setControls, "ButtonsControl")->gameObject();
  setControls->GyroControls =
      &ButtonFor(world, "GyroControls", controls, *setControls, "TiltControls")->gameObject();
  setControls->SteeringControls =
      &ButtonFor(world, "SteeringControls", controls, *setControls, "SteeringControl")->gameObject();
  controls->SetActive(false);

  // --- the track: numbered checkpoints facing the next one, chime gates, resets, finish line ---
  for (std::size_t i = 0; i < track.checkpoints.size(); ++i) {
    const TrackLayout::Checkpoint& cp = track.checkpoints[i];
    GameObject* o =
        TriggerAt(world, std::to_string(i + 1), cp.position, cp.forward, WidthAt(track, cp.position));
    o->SetTag(std::string(RacerSlots::kCheckpointTag));
    // The tracker's gate goes first so that a place is known before the game's own reaction runs.
    auto* gate = o->AddComponent<RaceGate>();
    gate->kind = RaceGate::Kind::Checkpoint;
    gate->number = static_cast<int>(i + 1);
    gate->armsLap = cp.armsFinish;
    o->AddComponent<race::RacerCheckPoints>()->Crossed = cp.armsFinish;
    tracker->checkpoints.emplace_back(o);
  }

  auto chime = AudioClip::Create("checkpoint_chime", 0.4f);
  std::vector<Ref<GameObject>> markers;
  for (std::size_t i = 0; i < track.markers.size(); ++i) {
    GameObject* o = TriggerOnTrack(world, track, Indexed("CheckPoints", i), track.markers[i]);
    auto* sound = o->AddComponent<AudioSource>();
    sound->clip = chime;
    sound->playOnAwake = false;
    o->AddComponent<race::CheckPoints>()->aud = sound;
    markers.emplace_back(o);
  }
  TriggerOnTrack(world, track, "ResetCCC", track.markerReset)->AddComponent<race::ResetCCC>()->CheckPoints =
      markers;
  auto* resetChecks =
      TriggerOnTrack(world, track, "ResetChecks", track.checkpointReset)->AddComponent<race::ResetChecks>();
  for (const Ref<GameObject>& cp : tracker->checkpoints) {
    resetChecks->RacerCheckPoints.emplace_back(cp->GetComponent<race::RacerCheckPoints>());
  }

  GameObject* finish = TriggerAt(world, "FinishLiner", track.finishLine, track.finishForward,
                                 WidthAt(track, track.finishLine));
  finish->AddComponent<RaceGate>()->kind = RaceGate::Kind::Finish;
  finish->AddComponent<race::FinishLiner>()->controlsCanvas = controls;
  tracker->finishLine = finish;
  GameObject* finishWatch = world.CreateObject("FinishLine");
  finishWatch->AddComponent<race::FinishLine>()->Cars = standings->VehiclePlayers;

  // --- map markers: templates that the standings copy once per car ---
  for (const char* name : {"playerPointer", "opponentPointer"}) {
    GameObject* pointer = world.CreateObject(name);
    pointer->SetLayer(Layers::kMiniMap);
    pointer->AddComponent<MapMarker>();
    pointer->transform().SetPosition({0.0f, -1000.0f, 0.0f});  // out of the map until copied
    (std::string(name) == "playerPointer" ? standings->playerPointer : standings->opponentPointer) = pointer;
  }

  // --- the start: countdown, intro cameras, lamps ---
  GameObject* countdownObject = world.CreateObject("Camerseta");
  auto* countdown = countdownObject->AddComponent<race::Camerseta>();
  for (std::size_t i = 0; i < 3; ++i) {
    GameObject* camera = world.CreateObject(Indexed("Cameras", i));
    glm::vec3 at = track.finishLine + glm::vec3(12.0f - 12.0f * static_cast<float>(i), 6.0f, 10.0f);
    camera->transform().SetPosition(at);
    camera->transform().LookAt(gridAt(0));
    countdown->Cameras.emplace_back(camera);
  }
  countdown->startText = Label(world, "startText", canvas);
  countdown->canvas = controls;
  GameObject* lights = Child(world, "StartLights", canvas);
  countdown->R = Child(world, "R", lights);
  countdown->Y = Child(world, "Y", lights);
  countdown->G = Child(world, "G", lights);
  for (GameObject* lamp : {countdown->R.Get(), countdown->Y.Get(), countdown->G.Get()}) {
    lamp->AddComponent<Image>();
    lamp->SetActive(false);
  }
  countdown->R->GetComponent<Image>()->color = Color::Red();
  countdown->Y->GetComponent<Image>()->color = Color::Yellow();
  countdown->G->GetComponent<Image>()->color = Color::Green();
  // Every car waits at the line while this stands; the countdown switches it off at "LET'S GO".
  GameObject* starter = world.CreateObject("starter");
  starter->AddComponent<StartHold>();
  countdown->starter = starter;

  // Scenery stands beside the track for the renderer to dress; nothing drives into it.
  for (const TrackLayout::SceneryItem& item : track.scenery) {
    GameObject* o = world.CreateObject("Scenery-" + item.kind);
    o->transform().SetPosition(item.position);
    o->transform().SetRotation(glm::angleAxis(item.yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
    o->transform().SetLocalScale(glm::vec3(item.scale));
  }

  // The roaming race camera's mounts.
  for (const TrackLayout::CameraPoint& point : track.cameraPoints) {
    GameObject* mount = world.CreateObject("Camera_Point");
    mount->transform().SetPosition(point.position);
    mount->transform().LookAt(point.lookAt);
  }

  // --- pause ---
  GameObject* pauseObject = world.CreateObject("GamePauseManager");
  auto* pause = pauseObject->AddComponent<race::GamePauseManager>();
  pause->pauseButton = &ButtonFor(world, "pauseButton", canvas, *pause, "OnPauseGame")->gameObject();
  GameObject* panel = Child(world, "PausePanel", canvas);
  ButtonFor(world, "OnResumeGame", panel, *pause, "OnResumeGame");
  ButtonFor(world, "OnRestartGame", panel, *pause, "OnRestartGame");
  ButtonFor(world, "OnHomeClick", panel, *pause, "OnHomeClick");
  panel->SetActive(false);
  pause->PausePanel = panel;
  GameObject* loading = Child(world, "Loading", canvas);
  loading->AddComponent<Text>()->text = "Loading...";
  loading->SetActive(false);
  pause->Loading = loading;
}

bool SetAutopilot(World& world, bool on) {
  for (GameObject* car : world.FindAllByTag(RacerSlots::kPlayerTag)) {
    auto* driver = car->GetComponent<AiDriver>();
    auto* input = car->GetComponent<CarInput>();
    if (!car->ActiveInHierarchy() || driver == nullptr) {
      continue;
    }
    // Input first: switching it off lets go of the pedals the driver is about to take.
    if (input != nullptr) {
      input->SetEnabled(!on);
    }
    driver->SetEnabled(on);
    return true;
  }
  return false;
}

}  // namespace rv::content
