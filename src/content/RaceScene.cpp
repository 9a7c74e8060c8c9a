#include "content/RaceScene.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "content/CarModels.h"
#include "content/RaceDressing.h"
#include "content/RaceRecording.h"
#include "content/ScreenLayout.h"
#include "content/SettingsCard.h"
#include "menus/MusicPlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/Collider.h"
#include "platform/core/Color.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CarController.h"
#include "platform/physics/CarEngineSound.h"
#include "platform/physics/CarInput.h"
#include "platform/physics/DrivingControlsView.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/StartHold.h"
#include "platform/physics/TouchControls.h"
#include "platform/physics/WallCollider.h"
#include "platform/racing/AiDriver.h"
#include "platform/racing/CarRescue.h"
#include "platform/racing/MapMarker.h"
#include "platform/racing/RaceGate.h"
#include "platform/racing/RaceLap.h"
#include "platform/racing/RacePosition.h"
#include "platform/racing/RaceTracker.h"
#include "platform/racing/RacingLine.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraCycle.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/UiViewport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progress/ControlBindings.h"
#include "progress/ProgressKeys.h"
#include "race/CheckpointMarker.h"
#include "race/CheckpointMarkerReset.h"
#include "race/CheckpointPassReset.h"
#include "race/ControlModeSwitch.h"
#include "race/ControlsHelp.h"
#include "race/DownForce.h"
#include "race/DrivingAssists.h"
#include "race/FinalLapCue.h"
#include "race/FinishLineLapCounter.h"
#include "race/FinishPlaceRecorder.h"
#include "race/GamePauseManager.h"
#include "race/HandDriver.h"
#include "race/HighSpeedForces.h"
#include "race/ImpactEffects.h"
#include "race/MiniMap.h"
#include "race/PlayerControls.h"
#include "race/PositionScreenUI.h"
#include "race/RaceClock.h"
#include "race/RaceSession.h"
#include "race/RaceStandings.h"
#include "race/RacerCheckPoints.h"
#include "race/RacerSlots.h"
#include "race/RacerStatistics.h"
#include "race/SkidEffects.h"
#include "race/SmoothFollow.h"
#include "race/SpeedBasedSteering.h"
#include "race/Speedometer.h"
#include "race/StartCountdown.h"
#include "race/TvCamera.h"

namespace rv::content {

namespace {

// From this shape (about 2.4:1 and wider) the race canvas is under 620 units tall, too short for the
// standings and the place panel to stay clear of the controls at the foot of the screen.
constexpr float kVeryWide = 2.5f;

using race::RacerSlots;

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
// Walls bend round whole corners; short pieces keep their bounds close to the wall, so a car on the
// road beside one is not paired with it by the broadphase every step.
constexpr std::size_t kWallStretchesPerPiece = 48;
// Deep enough that a car thrown at a wall in one step cannot end up behind its face.
constexpr float kBarrierThickness = 1.0f;
// Taller than a car's roof: a car that hits the wall at speed and at an angle must not ride over it.
constexpr float kBarrierHeight = 2.0f;
// What a barrier takes of a car's speed along it. A glance costs a little: at 100 km/h and 17.5
// degrees a car keeps about four fifths of its speed. A car held against the barrier round a bend
// loses most of its speed within a second, far more than braking for the bend would have cost it, so
// that riding the barriers with the throttle held and no steering is slower than driving the road.
constexpr float kBarrierScrub = 0.2f;
constexpr float kBarrierRubDrag = 5.0f;
constexpr float kBarrierRubRampSeconds = 0.5f;

void StaticMeshInPieces(World& world, const std::string& name, const TrackMesh& mesh, std::size_t perPiece,
                        bool wheelsRoll, bool simulated = true) {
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
    MeshCollider* collider = StaticMesh(world, name, piece);
    collider->wheelsRoll = wheelsRoll;
    // Switched off, the mesh stays for the map and the dressing but is never searched by the physics.
    collider->SetEnabled(simulated);
  }
}

// A barrier as walls of boxes along its foot (the lower edge of its mesh), in pieces that share their
// end points; the back of the wall is away from the road.
void WallInPieces(World& world, const std::string& name, const TrackMesh& mesh, WallCollider::Back back) {
  std::vector<glm::vec3> foot;
  for (std::size_t i = 0; i < mesh.positions.size(); i += 2) {
    foot.push_back(mesh.positions[i]);
  }
  for (std::size_t first = 0; first + 1 < foot.size(); first += kWallStretchesPerPiece) {
    const std::size_t last = std::min(foot.size() - 1, first + kWallStretchesPerPiece);
    auto* wall = world.CreateObject(name)->AddComponent<WallCollider>();
    wall->height = kBarrierHeight;
    wall->thickness = kBarrierThickness;
    wall->scrub = kBarrierScrub;
    wall->rubDrag = kBarrierRubDrag;
    wall->rubRampSeconds = kBarrierRubRampSeconds;
    wall->back = back;
    wall->wheelsRoll = false;
    wall->SetFoot({foot.begin() + static_cast<std::ptrdiff_t>(first),
                   foot.begin() + static_cast<std::ptrdiff_t>(last) + 1});
  }
}

// A road with no height anywhere lies on the ground plane, which carries the cars just as well: its
// mesh then stays out of the physics, where every wheel ray and every car body would search it.
bool RoadIsFlat(const TrackLayout& track) {
  return std::all_of(track.centreLine.begin(), track.centreLine.end(), [](const TrackLayout::Sample& s) {
    return s.position.y == 0.0f && s.tangent.y == 0.0f;
  });
}

// An on-screen driving control held down by a finger: down and up reach the touch controls.
Button* HeldControl(World& world, const std::string& name, GameObject* parent, TouchControls& controls,
                    const char* press, const char* release, const char* sprite, float rotation, Color color,
                    glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  GameObject* o = Child(world, name, parent);
  o->SetLayer(Layers::kUI);
  Place(o, anchor, position, size);
  auto* image = o->AddComponent<Image>();
  image->sprite = sprite;
  image->rotation = rotation;
  image->color = color;
  Button* b = o->AddComponent<Button>();
  b->onPointerDown.AddListener(controls, press);
  b->onPointerUp.AddListener(controls, release);
  return b;
}

// A player's lock narrows to a few degrees by the speed a car races at, where a few degrees already
// ask the tyres for all their grip: more would only turn a tap of a key into a slide. A quicker car
// races faster and keeps more lock longer, so it still turns sharper at any one speed; at walking
// pace every car has its full lock for a hairpin or a turn round. The autopilot steers in proportion
// and gets its car out of a spin with the wide lock every opponent has.
void PlayerSteering(race::SpeedBasedSteering& steering, const CarHandling& handling, bool byHand) {
  if (!byHand) {
    const race::SpeedBasedSteering wide;
    steering.maxSteerAngle = wide.maxSteerAngle;
    steering.minSteerAngle = wide.minSteerAngle;
    steering.speedForMinSteer = wide.speedForMinSteer;
    steering.falloff = wide.falloff;
    return;
  }
  steering.maxSteerAngle = handling.steerAngle;
  steering.minSteerAngle = 4.0f;
  steering.speedForMinSteer = 0.55f * handling.topSpeed;
  steering.falloff = 2.0f;
}

// The car weight that the handling aids' default forces are made for.
constexpr float kAidReferenceMass = 1200.0f;

// The race's mix, set by loudness and measured by tests/app/RaceMixTest.cpp: the whole race near
// -18 LUFS with its true peak under -1 dBFS, the music about 7 dB under the player's engine at speed
// (kMusicVolume), the knocks and cues over both.
// The engine heard from the chase camera (7.5 m behind, 3 m up) is at its full level.
constexpr float kEngineFullLevelMetres = 10.0f;
constexpr float kEngineHeardMetres = 250.0f;
// A share of the true Doppler shift: enough to hear a car go by, not a siren.
constexpr float kEngineDoppler = 0.5f;
constexpr int kEngineGears = 5;
constexpr float kPlayerEngineVolume = 0.36f;
constexpr float kOpponentEngineVolume = 0.18f;
constexpr float kImpactFullLevelMetres = 10.0f;
constexpr float kImpactHeardMetres = 300.0f;
// The hardest knock, close by, peaks about 5 dB under full scale; the limiter takes a pile-up.
constexpr float kImpactVolume = 0.6f;
constexpr float kMusicVolume = 0.2f;
// The cues ring out over the engine without the bright bell stabbing the ear.
constexpr float kChimeVolume = 0.4f;
constexpr float kFinalLapVolume = 0.4f;

// Every car, the player's six and the five opponents, carries the same racing parts on its root.
GameObject* Car(World& world, const std::string& name, const char* tag, const std::string& racerName,
                const CarModel& model, const glm::vec3& position, const glm::vec3& forward,
                RaceTracker& tracker, const std::shared_ptr<const RacingLine>& line, int laps) {
  GameObject* car = world.CreateObject(name);
  car->SetTag(tag);
  // Dropped a hand's breadth onto its springs rather than started inside the road.
  car->transform().SetPosition(position + glm::vec3(0.0f, 0.3f, 0.0f));
  car->transform().LookAt(car->transform().Position() + forward);
  CarController* controller = AddCar(*car, model.handling);
  car->AddComponent<race::SpeedBasedSteering>()->carController = controller;
  // The aids push in newtons: scaled by the weight, a light car is pressed down no harder for its
  // size than a heavy one, so that weight tells only how a car takes a knock.
  const float weight = model.handling.mass / kAidReferenceMass;
  car->AddComponent<race::DownForce>()->downforce *= weight;
  const std::string vehicleName(model.name);
  car->AddComponent<RacePosition>();
  // The positioning package finishes a car on the same crossing as the race does.
  car->AddComponent<RaceLap>()->lastLap = laps;
  car->AddComponent<CarRescue>()->line = line;
  auto* stats = car->AddComponent<race::RacerStatistics>();
  stats->racerName = racerName;
  stats->vehicleName = vehicleName;
  // Every car sounds its engine where it is: heard from the camera, louder near, panned to its side.
  auto* engine = car->AddComponent<AudioSource>();
  engine->loop = true;
  engine->spatial = true;
  engine->minDistance = kEngineFullLevelMetres;
  engine->maxDistance = kEngineHeardMetres;
  engine->dopplerLevel = kEngineDoppler;
  auto* sound = car->AddComponent<CarEngineSound>();
  sound->engineClip = SoundSynth::Engine();
  sound->gears = kEngineGears;
  sound->baseVolume = kPlayerEngineVolume;
  if (std::string_view(tag) != RacerSlots::kPlayerTag) {
    // A little under the player's own: the car the player drives leads the mix.
    sound->baseVolume = kOpponentEngineVolume;
  }
  tracker.Register(car);
  return car;
}

// The map's road: flat and unlit, a colour found nowhere else on the screen, so it reads at a
// glance (and a test can find it).
std::shared_ptr<Material> MapRoadMaterial() {
  auto m = Material::Create("MiniMapRoad", {0.96f, 0.84f, 0.3f, 1.0f});
  m->unlit = true;
  return m;
}

// Map markers are drawn flat in their x-y plane, pointing along +y, seen from -z; the map turns
// them to lie face up. Both sides are drawn, so the turn's direction does not matter.
void AddDoubleSidedTriangle(Mesh& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  for (const auto& tri : {std::array<glm::vec3, 3>{a, b, c}, std::array<glm::vec3, 3>{a, c, b}}) {
    for (const glm::vec3& p : tri) {
      mesh.indices.push_back(static_cast<std::uint32_t>(mesh.positions.size()));
      mesh.positions.push_back(p);
    }
  }
}

std::shared_ptr<const Mesh> MapArrowMesh() {
  static const std::shared_ptr<const Mesh> arrow = [] {
    auto mesh = std::make_shared<Mesh>("MiniMapArrow");
    AddDoubleSidedTriangle(*mesh, {0.0f, 9.0f, 0.0f}, {6.0f, -6.0f, 0.0f}, {0.0f, -2.5f, 0.0f});
    AddDoubleSidedTriangle(*mesh, {0.0f, 9.0f, 0.0f}, {0.0f, -2.5f, 0.0f}, {-6.0f, -6.0f, 0.0f});
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
  }();
  return arrow;
}

std::shared_ptr<const Mesh> MapDiscMesh() {
  static const std::shared_ptr<const Mesh> disc = [] {
    auto mesh = std::make_shared<Mesh>("MiniMapCircle");
    constexpr int kSides = 12;
    constexpr float kRadius = 4.5f;
    for (int i = 0; i < kSides; ++i) {
      const float a0 = 6.2831853f * static_cast<float>(i) / kSides;
      const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSides;
      AddDoubleSidedTriangle(*mesh, {0.0f, 0.0f, 0.0f},
                             {kRadius * std::sin(a0), kRadius * std::cos(a0), 0.0f},
                             {kRadius * std::sin(a1), kRadius * std::cos(a1), 0.0f});
    }
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
  }();
  return disc;
}

// A marker template: out of sight below the world until the map copies it over a car.
GameObject* MapMarkerTemplate(World& world, const std::string& name, std::shared_ptr<const Mesh> mesh,
                              Color color) {
  GameObject* o = world.CreateObject(name);
  o->transform().SetPosition({0.0f, -1000.0f, 0.0f});
  o->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  auto material = Material::Create(name, color);
  material->unlit = true;
  o->AddComponent<MeshRenderer>()->SetMaterial(material);
  return o;
}

// A flat quad in the x-z plane, both faces, `width` across and `length` along +z.
std::shared_ptr<const Mesh> TyreMarkMesh() {
  static const std::shared_ptr<const Mesh> mark = [] {
    auto mesh = std::make_shared<Mesh>("TyreMark");
    const float w = 0.14f;
    const float l = 0.5f;
    AddDoubleSidedTriangle(*mesh, {-w, 0.0f, -l}, {w, 0.0f, -l}, {w, 0.0f, l});
    AddDoubleSidedTriangle(*mesh, {-w, 0.0f, -l}, {w, 0.0f, l}, {-w, 0.0f, l});
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
  }();
  return mark;
}

// A burst of sparks, about 1 m across at scale 1: a white-hot flash at the contact point and a fan of
// streaks sprayed along +y, hot yellow at the root and orange at the tip. Each streak is two crossed
// blades, so it reads from any side; the vertex colours carry the look, the material stays white.
std::shared_ptr<const Mesh> SparkMesh() {
  static const std::shared_ptr<const Mesh> spark = [] {
    auto mesh = std::make_shared<Mesh>("ImpactSpark");
    auto add = [&mesh](glm::vec3 p, glm::vec4 c) {
      mesh->indices.push_back(static_cast<std::uint32_t>(mesh->positions.size()));
      mesh->positions.push_back(p);
      mesh->colors.push_back(c);
    };
    auto blade = [&add](glm::vec3 a, glm::vec3 b, glm::vec3 tip, glm::vec4 root, glm::vec4 end) {
      for (int side = 0; side < 2; ++side) {
        add(a, root);
        add(side == 0 ? b : tip, side == 0 ? root : end);
        add(side == 0 ? tip : b, side == 0 ? end : root);
      }
    };
    const glm::vec4 hot{1.0f, 0.95f, 0.55f, 1.0f};
    const glm::vec4 orange{1.0f, 0.4f, 0.03f, 1.0f};
    constexpr int kStreaks = 16;
    for (int i = 0; i < kStreaks; ++i) {
      // A golden-angle spiral over a cone about 75 degrees wide each side of +y, long and short by turns.
      const float t = (static_cast<float>(i) + 0.5f) / kStreaks;
      const float tilt = 1.3f * std::sqrt(t);
      const float turn = 2.3999632f * static_cast<float>(i);
      const glm::vec3 dir(std::sin(tilt) * std::cos(turn), std::cos(tilt), std::sin(tilt) * std::sin(turn));
      const float length = (i % 3 == 0 ? 0.62f : 0.42f) + 0.08f * std::sin(static_cast<float>(i) * 1.7f);
      const glm::vec3 side = glm::normalize(glm::cross(dir, std::abs(dir.y) < 0.9f ? glm::vec3(0, 1, 0)
                                                                                   : glm::vec3(1, 0, 0)));
      const glm::vec3 across = glm::cross(dir, side);
      const float w = 0.055f;
      const glm::vec3 root = dir * 0.06f;
      blade(root - side * w, root + side * w, dir * length, hot, orange);
      blade(root - across * w, root + across * w, dir * length, hot, orange);
    }
    // The flash: a flat four-pointed star in each of the three planes.
    const float r = 0.26f;
    const float n = 0.07f;
    const glm::vec4 white{1.0f, 1.0f, 1.0f, 1.0f};
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
      const glm::vec3 u = axes[a];
      const glm::vec3 v = axes[(a + 1) % 3];
      for (float sign : {-1.0f, 1.0f}) {
        blade(-v * n, v * n, u * r * sign, white, hot);
        blade(-u * n, u * n, v * r * sign, white, hot);
      }
    }
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
  }();
  return spark;
}

constexpr std::size_t kSparkBursts = 6;
constexpr std::size_t kTyreMarks = 40;

// The impact sound and sparks for every car, the skid sound and tyre marks for the player's.
race::ImpactEffects* RaceFeedback(World& world, const std::vector<Ref<GameObject>>& players) {
  GameObject* impactObject = world.CreateObject("ImpactEffects");
  auto* impacts = impactObject->AddComponent<race::ImpactEffects>();
  auto* knock = impactObject->AddComponent<AudioSource>();
  knock->playOnAwake = false;
  // Each knock is heard where the cars touched (ImpactEffects plays it there).
  knock->minDistance = kImpactFullLevelMetres;
  knock->maxDistance = kImpactHeardMetres;
  knock->SetVolume(kImpactVolume);
  impacts->audio = knock;
  impacts->clip = SoundSynth::Impact();
  const auto sparkMaterial = Material::Create("ImpactSpark", {1.0f, 1.0f, 1.0f, 1.0f}, true);
  for (std::size_t i = 0; i < kSparkBursts; ++i) {
    GameObject* spark = world.CreateObject(Indexed("ImpactSpark", i));
    spark->AddComponent<MeshFilter>()->mesh = SparkMesh();
    auto* sparkRenderer = spark->AddComponent<MeshRenderer>();
    sparkRenderer->SetMaterial(sparkMaterial);
    sparkRenderer->detail = RenderDetail::Effect;
    spark->SetActive(false);
    impacts->sparks.emplace_back(spark);
  }
  GameObject* skidObject = world.CreateObject("SkidEffects");
  auto* skids = skidObject->AddComponent<race::SkidEffects>();
  skids->cars = players;
  auto* squeal = skidObject->AddComponent<AudioSource>();
  squeal->clip = SoundSynth::Skid();
  squeal->loop = true;
  squeal->playOnAwake = false;
  skids->audio = squeal;
  const auto markMaterial = Material::Create("TyreMark", {0.05f, 0.05f, 0.06f, 1.0f}, true);
  for (std::size_t i = 0; i < kTyreMarks; ++i) {
    GameObject* mark = world.CreateObject("TyreMark");
    mark->AddComponent<MeshFilter>()->mesh = TyreMarkMesh();
    auto* markRenderer = mark->AddComponent<MeshRenderer>();
    markRenderer->SetMaterial(markMaterial);
    markRenderer->detail = RenderDetail::Effect;
    mark->SetActive(false);
    skids->marks.emplace_back(mark);
  }
  return impacts;
}

// The track's grid slot `slot` (0 the player's), the origin for a track with fewer slots.
glm::vec3 GridAt(const TrackLayout& track, std::size_t slot) {
  return slot < track.grid.size() ? track.grid[slot] : glm::vec3(0.0f);
}

// What the steps of one race scene hand on to the steps after them.
struct RaceParts {
  RaceTracker* tracker = nullptr;
  GameObject* canvas = nullptr;
  Text* positionLabel = nullptr;
  std::shared_ptr<const RacingLine> line;
  std::shared_ptr<const RacingLine> road;  // the road's middle, for the keyboard driver model
  std::vector<Ref<GameObject>> players;  // garage order
  std::vector<Ref<GameObject>> opponents;
  race::RaceStandings* standings = nullptr;
  race::RaceClock* clock = nullptr;
  GameObject* controls = nullptr;
  race::StartCountdown* countdown = nullptr;
  race::ImpactEffects* impacts = nullptr;
};

// The racing car among the garage cars; none for a position the garage does not have (a setup made
// by hand), which the components that follow it report as a scene fault.
Ref<GameObject> RacingCar(const RaceParts& parts, const RaceSetup& setup) {
  return setup.CarIndex() < parts.players.size() ? parts.players[setup.CarIndex()] : Ref<GameObject>();
}

// The race positioning first, then the canvas with the place display every garage car writes into.
void TrackerAndCanvas(World& world, RaceParts& parts) {
  GameObject* trackerObject = world.CreateObject("RaceTracker");
  parts.tracker = trackerObject->AddComponent<RaceTracker>();
  parts.canvas = world.CreateObject("RaceCanvas");
  parts.canvas->SetLayer(Layers::kUI);
  parts.canvas->AddComponent<Canvas>();
  // The place display, top right under the map: made first because every garage car's place
  // component writes into it.
  GameObject* placePlate = Plate(world, "PositionPanel", parts.canvas, kTopRight,
                                 {-16.0f, -288.0f - kTopBannerRoom}, {200.0f, 72.0f});
  // On a very wide screen the canvas is too short for the column down the right to clear the
  // pedals: the place stands left of the lap instead.
  Wide(placePlate, kVeryWide, kTopRight, {-232.0f, -232.0f - kTopBannerRoom}, {200.0f, 72.0f});
  Caption(world, "PositionCaption", placePlate, "POS", kTopLeft, {14.0f, -8.0f}, {70.0f, 56.0f}, 22,
          TextAnchor::MiddleLeft);
  parts.positionLabel = Caption(world, "PositionIndicator", placePlate, "", kTopRight, {-14.0f, -4.0f},
                                {100.0f, 64.0f}, 44, TextAnchor::MiddleRight);
}

// The ground and the road, before anything that stands on them.
void GroundAndRoad(World& world, const TrackLayout& track) {
  world.CreateObject("Ground")->AddComponent<PlaneCollider>();
  if (!track.centreLine.empty()) {
    StaticMeshInPieces(world, "Collider-Road", track.RoadMesh(), kRoadTrianglesPerPiece, true,
                       !RoadIsFlat(track));
    if (track.barriers) {
      WallInPieces(world, "Barrier-Left", track.BarrierMesh(TrackLayout::Side::Left),
                   WallCollider::Back::Left);
      WallInPieces(world, "Barrier-Right", track.BarrierMesh(TrackLayout::Side::Right),
                   WallCollider::Back::Right);
    }
  }
}

// The six cars of the garage (the chosen one is switched on at start), then the opponents.
void Cars(World& world, const RaceSetup& setup, RaceParts& parts) {
  const TrackLayout& track = *setup.track;
  if (!track.racingLine.empty()) {
    parts.line = std::make_shared<const RacingLine>(track.racingLine);
  }
  if (track.centreLine.size() >= 3) {
    std::vector<glm::vec3> middle;
    middle.reserve(track.centreLine.size());
    for (const TrackLayout::Sample& sample : track.centreLine) {
      middle.push_back(sample.position);
    }
    parts.road = std::make_shared<const RacingLine>(std::move(middle));
  }
  // The road's width along it, for the steering assist: one figure a centre-line sample, which are
  // evenly spaced from the finish line.
  auto widths = std::make_shared<std::vector<float>>();
  for (const TrackLayout::Sample& sample : track.centreLine) {
    widths->push_back(sample.width);
  }
  const float widthSpacing =
      widths->empty() ? 0.0f : track.lapLength / static_cast<float>(widths->size());
  for (std::size_t k = 0; k < GarageCars().size(); ++k) {
    // Named by garage position: all six bear the player's tag, and scripts must tell them apart.
    GameObject* car =
        Car(world, Indexed("VehiclePlayers", k), "PlayerCar", std::string(kPlayerRacerName), GarageCars()[k],
            GridAt(track, 0), TravelAt(track, GridAt(track, 0)), *parts.tracker, parts.line, setup.laps);
    // The player's keys and buttons, through the bindings in force (a settings change applies at once).
    auto* input = car->AddComponent<CarInput>();
    input->pressed = [] { return race::PlayerControls::Car(progress::ControlBindings::Current()); };
    // The steering's tunings as the race was set up with them, like the assists.
    race::PlayerControls::Tune(*input, setup.choices.tunings);
    PlayerSteering(*car->GetComponent<race::SpeedBasedSteering>(), GarageCars()[k].handling, true);
    // A player who waits on the grid after the start stays there: the cars behind go round.
    car->GetComponent<CarController>()->holdUntilDriven = true;
    auto* place = car->AddComponent<race::PositionScreenUI>();
    place->index = race::type::Text;
    place->textUI = parts.positionLabel;
    // Ready for the autopilot, which switches it on in place of the player's input.
    auto* autopilot = car->AddComponent<AiDriver>();
    autopilot->line = parts.line;
    autopilot->skill = AutopilotSkill();
    autopilot->SetEnabled(false);
    // Ready for the keyboard driver model, which drives through the keys (and CarInput) when on.
    auto* hand = car->AddComponent<race::HandDriver>();
    hand->road = parts.road;
    hand->SetEnabled(false);
    // After the input, whose output it reworks: as the player set them when the race was built.
    auto* assists = car->AddComponent<race::DrivingAssists>();
    assists->autoAccelerate = setup.choices.autoAccelerate;
    assists->steeringAssist = setup.choices.steeringAssist;
    assists->road = parts.road;
    assists->roadWidths = widths;
    assists->widthSpacing = widthSpacing;
    car->SetActive(false);
    parts.players.emplace_back(car);
  }
  for (std::size_t n = 0; n + 1 < RacerSlots::kCount; ++n) {
    std::string tag(RacerSlots::kTags[n + 1]);
    const CarModel model = OpponentCar(static_cast<int>(n + 1), track.difficulty, setup.choices.difficulty);
    GameObject* car = Car(world, tag, tag.c_str(), std::string(model.name), model, GridAt(track, n + 1),
                          TravelAt(track, GridAt(track, n + 1)), *parts.tracker, parts.line, setup.laps);
    auto* aero = car->AddComponent<race::HighSpeedForces>();
    aero->downforceMultiplier *= model.handling.mass / kAidReferenceMass;
    aero->dragCoefficient *= model.handling.mass / kAidReferenceMass;
    auto* driver = car->AddComponent<AiDriver>();
    driver->line = parts.line;
    driver->skill = OpponentSkill(static_cast<int>(n + 1));
    parts.opponents.emplace_back(car);
  }
}

// The referee of the race, before anything that reports to it.
void Session(World& world, const RaceSetup& setup) {
  auto* session = world.CreateObject("RaceSession")->AddComponent<race::RaceSession>();
  session->laps = setup.laps;
  session->level = setup.level;
  session->garagePosition = setup.garagePosition;
  session->names[0] = std::string(kPlayerRacerName);
  for (std::size_t n = 1; n < RacerSlots::kCount; ++n) {
    session->names[n] = std::string(OpponentCar(static_cast<int>(n), setup.track->difficulty, setup.choices.difficulty).name);
  }
}

// The standings, then the race clock: the clock freezes time at its start, the control switch made later
// releases it.
void StandingsAndClock(World& world, const RaceSetup& setup, RaceParts& parts) {
  const TrackLayout& track = *setup.track;
  GameObject* standingsObject = world.CreateObject("RaceManger");
  parts.standings = standingsObject->AddComponent<race::RaceStandings>();
  parts.standings->VehiclePlayers = parts.players;
  parts.standings->VehicleEnemies = parts.opponents;
  parts.standings->garagePosition = setup.garagePosition;

  GameObject* clockObject = world.CreateObject("GuiManager");
  parts.clock = clockObject->AddComponent<race::RaceClock>();
  parts.clock->totalCheckpoints = static_cast<int>(track.checkpoints.size());
}

// The race screen's corners: the standings board, the lap, the place and the clock.
void StandingsBoard(World& world, RaceParts& parts) {
  // Top left: the pause button over the standings board, one row per racer.
  constexpr float kRow = 30.0f;
  GameObject* board = Plate(world, "StandingsPanel", parts.canvas, kTopLeft, {16.0f, -84.0f},
                            {250.0f, kRow * static_cast<float>(RacerSlots::kCount) + 16.0f});
  for (std::size_t row = 0; row < RacerSlots::kCount; ++row) {
    const float y = -8.0f - kRow * static_cast<float>(row);
    parts.standings->RacerPosition[row] = Caption(world, Indexed("RacerPosition", row), board, "", kTopLeft,
                                                  {10.0f, y}, {34.0f, kRow}, 22, TextAnchor::MiddleRight);
    parts.standings->RacerName[row] = Caption(world, Indexed("RacerName", row), board, "", kTopLeft,
                                              {54.0f, y}, {190.0f, kRow}, 22, TextAnchor::MiddleLeft);
  }
  // Top right, under the map: the lap; the place display sits under it.
  GameObject* lapPlate =
      Plate(world, "LapPanel", parts.canvas, kTopRight, {-16.0f, -232.0f - kTopBannerRoom}, {200.0f, 48.0f});
  Caption(world, "LapCaption", lapPlate, "LAP", kTopLeft, {14.0f, 0.0f}, {70.0f, 48.0f}, 22,
          TextAnchor::MiddleLeft);
  parts.standings->LapIndicator = Caption(world, "LapIndicator", lapPlate, "0/2", kTopRight, {-14.0f, 0.0f},
                                          {100.0f, 48.0f}, 30, TextAnchor::MiddleRight);
  parts.standings->PositionIndicator = parts.positionLabel;
  // Top centre: the race clock.
  GameObject* clockPlate = Plate(world, "ClockPanel", parts.canvas, kTop, {0.0f, -16.0f}, {230.0f, 58.0f});
  parts.clock->UITimer =
      Caption(world, "UITimer", clockPlate, "00:00:00", kCentre, {0.0f, 0.0f}, {220.0f, 56.0f}, 38);
}

// The middle of the race screen: the wrong-way warning, the speedometer and the last lap's call.
void RaceCallouts(World& world, RaceParts& parts) {
  // The middle of the screen: the wrong-way warning.
  GameObject* wrongWay = &Caption(world, "WrongwayIndicator", parts.canvas, "WRONG WAY", kCentre,
                                  {0.0f, 150.0f}, {520.0f, 80.0f}, 60)
                              ->gameObject();
  wrongWay->GetComponent<Text>()->color = {1.0f, 0.22f, 0.18f, 1.0f};
  wrongWay->SetActive(false);
  parts.standings->WrongwayIndicator = wrongWay;
  GameObject* wrongWayImage = Child(world, "WrongWayImage", parts.canvas);
  wrongWayImage->SetLayer(Layers::kUI);
  Place(wrongWayImage, kCentre, {0.0f, 60.0f}, {110.0f, 110.0f});
  auto* turnBack = wrongWayImage->AddComponent<Image>();
  turnBack->sprite = "chevron";  // pointing back down the road
  turnBack->rotation = 180.0f;
  turnBack->color = {1.0f, 0.22f, 0.18f, 0.95f};
  turnBack->raycastTarget = false;
  wrongWayImage->SetActive(false);
  parts.standings->WrongWayImage = wrongWayImage;

  // Below the middle, clear of the driving controls at every shape: the speed of the racing car.
  GameObject* speedPlate =
      Plate(world, "SpeedometerPanel", parts.canvas, kCentre, {0.0f, -200.0f}, {190.0f, 50.0f});
  auto* speedometer = world.CreateObject("SpeedometerDisplay")->AddComponent<race::Speedometer>();
  speedometer->cars = parts.players;
  speedometer->label =
      Caption(world, "Speedometer", speedPlate, "0 km/h", kCentre, {0.0f, 0.0f}, {180.0f, 48.0f}, 32);
  // The last lap's call, between the count's words and the speedometer; shown for 2 s.
  GameObject* finalLap =
      &Caption(world, "FinalLap", parts.canvas, "FINAL LAP", kCentre, {0.0f, -110.0f}, {460.0f, 76.0f}, 60)
           ->gameObject();
  finalLap->GetComponent<Text>()->color = {1.0f, 0.84f, 0.3f, 1.0f};
  finalLap->SetActive(false);
  GameObject* finalLapObject = world.CreateObject("FinalLapCue");
  auto* finalLapCue = finalLapObject->AddComponent<race::FinalLapCue>();
  finalLapCue->banner = finalLap;
  finalLapCue->clip = SoundSynth::FinalLap();
  auto* finalLapSound = finalLapObject->AddComponent<AudioSource>();
  finalLapSound->playOnAwake = false;
  finalLapSound->SetVolume(kFinalLapVolume);
  finalLapCue->audio = finalLapSound;
}

// The on-screen driving controls, hidden until the count ends.
void DrivingControls(World& world, RaceParts& parts) {
  // The driving controls stay hidden through the countdown; the countdown shows them and the
  // finish line hides them again. They cover the screen but catch no press between the buttons.
  parts.controls = Child(world, "controlsCanvas", parts.canvas);
  parts.controls->SetLayer(Layers::kUI);
  Stretch(parts.controls);
  GameObject* touchObject = Child(world, "TouchControls", parts.controls);
  auto* touch = touchObject->AddComponent<TouchControls>();
  const Color pad{1.0f, 1.0f, 1.0f, 0.55f};
  GameObject* steerButtons = Child(world, "SteerButtons", parts.controls);
  Stretch(steerButtons);
  HeldControl(world, "LeftButton", steerButtons, *touch, "PressLeft", "ReleaseLeft", "chevron", 90.0f, pad,
              kBottomLeft, {28.0f, 28.0f}, {130.0f, 130.0f});
  HeldControl(world, "RightButton", steerButtons, *touch, "PressRight", "ReleaseRight", "chevron", -90.0f,
              pad, kBottomLeft, {176.0f, 28.0f}, {130.0f, 130.0f});
  GameObject* tilt = Child(world, "TiltIndicator", parts.controls);
  tilt->SetLayer(Layers::kUI);
  Place(tilt, kBottomLeft, {40.0f, 40.0f}, {180.0f, 180.0f});
  auto* tiltImage = tilt->AddComponent<Image>();
  tiltImage->sprite = "arrow";
  tiltImage->color = pad;
  tiltImage->raycastTarget = false;
  Button* wheel = HeldControl(world, "SteeringWheel", parts.controls, *touch, "ReleaseAll", "ReleaseAll",
                              "wheel", 0.0f, pad, kBottomLeft, {28.0f, 28.0f}, {240.0f, 240.0f});
  wheel->onPointerDown.RemoveAllListeners();  // the wheel steers by dragging, through its view below
  wheel->onPointerUp.RemoveAllListeners();
  HeldControl(world, "AccelerateButton", parts.controls, *touch, "PressAccelerate", "ReleaseAccelerate",
              "chevron", 0.0f, {0.55f, 1.0f, 0.6f, 0.6f}, kBottomRight, {-28.0f, 28.0f}, {140.0f, 170.0f});
  HeldControl(world, "BrakeButton", parts.controls, *touch, "PressBrake", "ReleaseBrake", "chevron", 180.0f,
              {1.0f, 0.55f, 0.5f, 0.6f}, kBottomRight, {-186.0f, 28.0f}, {130.0f, 130.0f});
  // Beside the control-mode switch, clear of the pedals and of the place panel on a short wide screen:
  // puts a car that is stuck or lost back on the road (R and the gamepad's Back do the same).
  Button* rescue = CaptionedButton(world, "PressRescue", parts.controls, *touch, "PressRescue", "RESCUE",
                                   kBottomLeft, {212.0f, 290.0f}, {140.0f, 46.0f}, 22);
  // Upright it stands over the switch, clear of the speedometer on a narrow screen; on a very wide
  // one, beside the switch at the foot of the screen, under the standings.
  Upright(&rescue->gameObject(), kBottomLeft, {28.0f, 346.0f}, {140.0f, 46.0f});
  Wide(&rescue->gameObject(), kVeryWide, kBottomLeft, {514.0f, 28.0f}, {140.0f, 46.0f});
  // Faded out while the keys or a gamepad drive, back at the first touch.
  auto* fade = parts.controls->AddComponent<CanvasGroup>();
  auto* view = parts.controls->AddComponent<DrivingControlsView>();
  view->fade = fade;
  view->touchControls = touch;
  view->steerButtons = steerButtons;
  view->tiltIndicator = tiltImage;
  view->steeringWheel = wheel;
}

// The control-mode switch, one button per mode offered next.
void ControlSwitch(World& world, RaceParts& parts) {
  // After the race clock: its start releases the time the clock's start froze. Each switch button
  // is named after the mode it offers next.
  GameObject* controlSwitch = world.CreateObject("SetControls");
  auto* setControls = controlSwitch->AddComponent<race::ControlModeSwitch>();
  // Above the steering controls of every mode, clear of the pedals on a narrow portrait screen.
  const glm::vec2 switchAt{28.0f, 290.0f};
  const glm::vec2 switchSize{170.0f, 46.0f};
  setControls->ArrowControls =
      &CaptionedButton(world, "ArrowControls", parts.controls, *setControls, "ButtonsControl", "BUTTONS",
                       kBottomLeft, switchAt, switchSize, 22)
           ->gameObject();
  setControls->GyroControls = &CaptionedButton(world, "GyroControls", parts.controls, *setControls,
                                               "TiltControls", "TILT", kBottomLeft, switchAt, switchSize, 22)
                                   ->gameObject();
  setControls->SteeringControls =
      &CaptionedButton(world, "SteeringControls", parts.controls, *setControls, "SteeringControl", "WHEEL",
                       kBottomLeft, switchAt, switchSize, 22)
           ->gameObject();
  // On a very wide screen, right of the steering controls at the foot of the screen.
  for (GameObject* mode : {setControls->ArrowControls.Get(), setControls->GyroControls.Get(),
                           setControls->SteeringControls.Get()}) {
    Wide(mode, kVeryWide, kBottomLeft, {330.0f, 28.0f}, switchSize);
  }
  parts.controls->SetActive(false);
}

// The track: numbered checkpoints facing along the road, chime gates, resets, finish line.
void TrackGates(World& world, const RaceSetup& setup, RaceParts& parts) {
  const TrackLayout& track = *setup.track;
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
    parts.tracker->checkpoints.emplace_back(o);
  }

  auto chime = SoundSynth::Chime();
  std::vector<Ref<GameObject>> markers;
  for (std::size_t i = 0; i < track.markers.size(); ++i) {
    GameObject* o = TriggerOnTrack(world, track, Indexed("CheckPoints", i), track.markers[i]);
    auto* sound = o->AddComponent<AudioSource>();
    sound->clip = chime;
    sound->playOnAwake = false;
    sound->SetVolume(kChimeVolume);
    o->AddComponent<race::CheckpointMarker>()->aud = sound;
    markers.emplace_back(o);
  }
  TriggerOnTrack(world, track, "ResetCCC", track.markerReset)
      ->AddComponent<race::CheckpointMarkerReset>()
      ->CheckPoints = markers;
  auto* resetChecks = TriggerOnTrack(world, track, "ResetChecks", track.checkpointReset)
                          ->AddComponent<race::CheckpointPassReset>();
  for (const Ref<GameObject>& cp : parts.tracker->checkpoints) {
    resetChecks->RacerCheckPoints.emplace_back(cp->GetComponent<race::RacerCheckPoints>());
  }

  GameObject* finish = TriggerAt(world, "FinishLiner", track.finishLine, track.finishForward,
                                 WidthAt(track, track.finishLine));
  finish->AddComponent<RaceGate>()->kind = RaceGate::Kind::Finish;
  auto* finishLiner = finish->AddComponent<race::FinishLineLapCounter>();
  finishLiner->controlsCanvas = parts.controls;
  finishLiner->level = setup.level;
  parts.tracker->finishLine = finish;
  GameObject* finishWatch = world.CreateObject("FinishLine");
  auto* finishWatcher = finishWatch->AddComponent<race::FinishPlaceRecorder>();
  finishWatcher->Cars = parts.standings->VehiclePlayers;
  finishWatcher->garagePosition = setup.garagePosition;
}

// Map markers: templates that the standings copy once per car.
void MapPointers(World& world, RaceParts& parts) {
  for (const char* name : {"playerPointer", "opponentPointer"}) {
    GameObject* pointer = world.CreateObject(name);
    pointer->SetLayer(Layers::kMiniMap);
    pointer->AddComponent<MapMarker>();
    pointer->transform().SetPosition({0.0f, -1000.0f, 0.0f});  // out of the map until copied
    (std::string(name) == "playerPointer" ? parts.standings->playerPointer
                                          : parts.standings->opponentPointer) = pointer;
  }
}

// The start light just over the count: three dark lamps, each lit by its own object over it.
void StartLights(World& world, race::StartCountdown& countdown) {
  // It hangs from the count's label, so it goes when the count's last word does; close to it, so that a
  // short wide screen keeps it clear of the clock.
  GameObject* lights =
      Plate(world, "StartLights", &countdown.startText->gameObject(), kTop, {0.0f, 91.0f}, {210.0f, 70.0f});
  std::array<GameObject*, 3> lamps{};
  const std::array<const char*, 3> lampNames = {"R", "Y", "G"};
  const std::array<Color, 3> lampColors = {Color::Red(), Color::Yellow(), Color::Green()};
  for (std::size_t i = 0; i < 3; ++i) {
    const glm::vec2 at{-66.0f + 66.0f * static_cast<float>(i), 0.0f};
    GameObject* base = Child(world, std::string(lampNames[i]) + "Off", lights);
    Place(base, kCentre, at, {54.0f, 54.0f});
    auto* dark = base->AddComponent<Image>();
    dark->sprite = "lamp";
    dark->color = {0.18f, 0.18f, 0.2f, 1.0f};
    dark->raycastTarget = false;
    GameObject* lamp = Child(world, lampNames[i], lights);
    lamp->SetLayer(Layers::kUI);
    Place(lamp, kCentre, at, {54.0f, 54.0f});
    auto* lit = lamp->AddComponent<Image>();
    lit->sprite = "lamp";
    lit->color = lampColors[i];
    lit->raycastTarget = false;
    lamp->SetActive(false);
    lamps[i] = lamp;
  }
  countdown.R = lamps[0];
  countdown.Y = lamps[1];
  countdown.G = lamps[2];
}

// The start: countdown, intro cameras, lamps.
void Countdown(World& world, const RaceSetup& setup, RaceParts& parts) {
  const TrackLayout& track = *setup.track;
  GameObject* countdownObject = world.CreateObject("Camerseta");
  parts.countdown = countdownObject->AddComponent<race::StartCountdown>();
  for (std::size_t i = 0; i < 3; ++i) {
    GameObject* camera = world.CreateObject(Indexed("Cameras", i));
    glm::vec3 at = track.finishLine + glm::vec3(12.0f - 12.0f * static_cast<float>(i), 6.0f, 10.0f);
    camera->transform().SetPosition(at);
    camera->transform().LookAt(GridAt(track, 0));
    parts.countdown->Cameras.emplace_back(camera);
  }
  // The box is no taller than the figures: on a square screen the place panel comes down to just
  // over it.
  parts.countdown->startText =
      Caption(world, "startText", parts.canvas, "", kCentre, {0.0f, 20.0f}, {560.0f, 88.0f}, 100);
  parts.countdown->canvas = parts.controls;
  StartLights(world, *parts.countdown);
  // Every car waits at the line while this stands; the countdown switches it off at "LET'S GO".
  GameObject* starter = world.CreateObject("starter");
  starter->AddComponent<StartHold>();
  parts.countdown->starter = starter;
}

void SceneryAndCameraMounts(World& world, const TrackLayout& track) {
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
}

// The pause button and the pause menu.
void PauseCard(World& world, RaceParts& parts) {
  GameObject* pauseObject = world.CreateObject("GamePauseManager");
  auto* pause = pauseObject->AddComponent<race::GamePauseManager>();
  Button* pauseButton = ButtonFor(world, "pauseButton", parts.canvas, *pause, "OnPauseGame");
  Place(&pauseButton->gameObject(), kTopLeft, {16.0f, -16.0f}, {58.0f, 58.0f});
  Image* pauseIcon = pauseButton->GetComponent<Image>();
  pauseIcon->sprite = "pause";
  pauseIcon->color = {1.0f, 1.0f, 1.0f, 0.9f};
  pause->pauseButton = &pauseButton->gameObject();
  // The pause menu dims the race and takes every press that misses its buttons. It has a canvas of
  // its own over the race's that shows its cards whole on every shape, clear of the large banner in
  // the bottom right corner: the race's own scale would blow them up on a square or 5:4 screen.
  GameObject* pauseCanvas = world.CreateObject("PauseCanvas");
  pauseCanvas->SetLayer(Layers::kUI);
  auto* pauseScaling = pauseCanvas->AddComponent<Canvas>();
  pauseScaling->scaleMode = Canvas::ScaleMode::Expand;
  pauseScaling->sortingOrder = 1;
  GameObject* panel = Child(world, "PausePanel", pauseCanvas);
  panel->SetLayer(Layers::kUI);
  Stretch(panel);
  panel->AddComponent<Image>()->color = {0.0f, 0.0f, 0.0f, 0.55f};
  GameObject* card =
      Plate(world, "PauseCard", panel, kCentre, {0.0f, 0.0f}, {440.0f, 520.0f}, {0.08f, 0.1f, 0.16f, 0.94f});
  Caption(world, "PauseTitle", card, "PAUSED", kTop, {0.0f, -20.0f}, {400.0f, 70.0f}, 48);
  CaptionedButton(world, "OnResumeGame", card, *pause, "OnResumeGame", "RESUME", kCentre, {0.0f, 116.0f},
                  {320.0f, 64.0f});
  CaptionedButton(world, "OnRestartGame", card, *pause, "OnRestartGame", "RESTART", kCentre, {0.0f, -44.0f},
                  {320.0f, 64.0f});
  CaptionedButton(world, "OnHomeClick", card, *pause, "OnHomeClick", "HOME", kCentre, {0.0f, -124.0f},
                  {320.0f, 64.0f});
  // The settings screen over the card: what it changes reaches the next race, the volumes at once.
  menus::SettingsScreen* settings = AddSettingsCard(world, panel);
  CaptionedButton(world, "OnSettingsOpen", card, *settings, "OnSettingsOpen", "SETTINGS", kCentre,
                  {0.0f, 36.0f}, {320.0f, 64.0f});
  // The keys that drive, as they are bound now.
  Text* keys = Caption(world, "ControlsHelp", card, "", kBottom, {0.0f, 8.0f}, {400.0f, 86.0f}, 18);
  keys->color = {0.8f, 0.85f, 0.95f, 1.0f};
  keys->gameObject().AddComponent<race::ControlsHelp>()->text = keys;
  panel->SetActive(false);
  pause->PausePanel = panel;
  GameObject* loading =
      &Caption(world, "Loading", pauseCanvas, "Loading...", kCentre, {0.0f, 0.0f}, {500.0f, 90.0f}, 48)
           ->gameObject();
  loading->SetActive(false);
  pause->Loading = loading;
}

// The chase camera, the roaming TV camera (key C), the intro cameras of the count.
void Cameras(World& world, const RaceSetup& setup, RaceParts& parts) {
  const TrackLayout& track = *setup.track;
  GameObject* chase = world.CreateObject("RaceCamera");
  chase->SetTag("MainCamera");
  chase->transform().SetPosition(GridAt(track, 0) - TravelAt(track, GridAt(track, 0)) * 10.0f +
                                 glm::vec3(0.0f, 5.0f, 0.0f));
  auto* chaseCamera = chase->AddComponent<Camera>();
  chaseCamera->farClipPlane = 1500.0f;
  // Every view carries the ears: the race is heard from the camera that shows it.
  chase->AddComponent<AudioListener>();
  auto* follow = chase->AddComponent<race::SmoothFollow>();
  follow->cars_array = parts.players;
  follow->garagePosition = setup.garagePosition;
  follow->distance = 7.5f;
  follow->height = 3.0f;
  follow->rotationDamping = 3.0f;
  follow->heightDamping = 2.0f;
  // Speed shows: at 180 km/h the camera has dropped back and widened its view.
  follow->fullSpeed = 50.0f;
  follow->extraDistance = 1.8f;
  follow->extraFieldOfView = 12.0f;
  // A phone held upright still sees the road beside the car.
  follow->minimumWidthDegrees = 54.0f;
  follow->impacts = parts.impacts;
  follow->shakeAmplitude = 0.35f;
  GameObject* tv = world.CreateObject("TVCamera");
  tv->SetTag("MainCamera");
  tv->AddComponent<Camera>()->farClipPlane = 1500.0f;
  tv->AddComponent<AudioListener>();
  tv->AddComponent<race::TvCamera>()->player = RacingCar(parts, setup);
  auto* views = world.CreateObject("CameraCycle")->AddComponent<CameraCycle>();
  views->cameras = {chase, tv};
  views->asked = [] { return race::PlayerControls::Camera(progress::ControlBindings::Current()); };
  for (const Ref<GameObject>& intro : parts.countdown->Cameras) {
    // Over the chase camera while the count runs; the count switches them off at its end.
    auto* camera = intro->AddComponent<Camera>();
    camera->depth = 1.0f;
    camera->farClipPlane = 1500.0f;
    intro->AddComponent<AudioListener>();
  }
}

// The map's frame on the canvas, top right, with a thin light edge.
GameObject* MapFrame(World& world, GameObject* canvas) {
  GameObject* frame = Child(world, "MiniMapFrame", canvas);
  frame->SetLayer(Layers::kUI);
  Place(frame, kTopRight, {-16.0f, -16.0f - kTopBannerRoom}, {200.0f, 200.0f});
  // A thin light edge round the map's picture, which the map camera draws under the interface.
  const std::array<std::pair<glm::vec2, glm::vec2>, 4> edges = {{{{0.0f, 1.0f}, {1.0f, 1.0f}},
                                                                 {{0.0f, 0.0f}, {1.0f, 0.0f}},
                                                                 {{0.0f, 0.0f}, {0.0f, 1.0f}},
                                                                 {{1.0f, 0.0f}, {1.0f, 1.0f}}}};
  for (const auto& [from, to] : edges) {
    GameObject* edge = Child(world, "MiniMapEdge", frame);
    edge->SetLayer(Layers::kUI);
    auto* rect = edge->AddComponent<RectTransform>();
    rect->anchorMin = from;
    rect->anchorMax = to;
    rect->pivot = from;
    rect->anchoredPosition = {0.0f, 0.0f};
    rect->sizeDelta = {from.x == to.x ? 3.0f : 0.0f, from.y == to.y ? 3.0f : 0.0f};
    auto* stroke = edge->AddComponent<Image>();
    stroke->color = {1.0f, 1.0f, 1.0f, 0.75f};
    stroke->raycastTarget = false;
  }
  return frame;
}

// The minimap: its own camera over the player's car, drawn into a frame top right.
void Minimap(World& world, const RaceSetup& setup, RaceParts& parts) {
  const int mapLayer = Layers::NameToLayer(race::MiniMap::kLayerName);
  GameObject* frame = MapFrame(world, parts.canvas);
  GameObject* rig = world.CreateObject("MiniMapCamera");
  GameObject* lens = world.CreateObject("Camera", &rig->transform());
  // Straight down, the rig's forward at the top of the map.
  lens->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f)));
  auto* mapCamera = lens->AddComponent<Camera>();
  mapCamera->orthographic = true;
  mapCamera->orthographicSize = 110.0f;
  mapCamera->nearClipPlane = 1.0f;
  mapCamera->farClipPlane = 600.0f;
  mapCamera->depth = 5.0f;
  mapCamera->clearFlags = Camera::ClearFlags::SolidColor;
  mapCamera->backgroundColor = {0.1f, 0.2f, 0.14f, 1.0f};
  frame->AddComponent<UiViewport>()->camera = mapCamera;
  GameObject* mapObject = world.CreateObject("MiniMap");
  auto* map = mapObject->AddComponent<race::MiniMap>();
  map->player1 = RacingCar(parts, setup);
  map->opponents = parts.opponents;
  map->miniMapCamera = rig;
  map->miniObj = frame;
  map->colorRoad = MapRoadMaterial();
  map->miniMapTargetArrow1 =
      MapMarkerTemplate(world, "MiniMapArrow", MapArrowMesh(), {0.2f, 1.0f, 0.35f, 1.0f});
  map->miniMapTargetArrow2 =
      MapMarkerTemplate(world, "MiniMapArrow2", MapArrowMesh(), {0.3f, 0.7f, 1.0f, 1.0f});
  map->miniMapTargetCircle =
      MapMarkerTemplate(world, "MiniMapCircle", MapDiscMesh(), {1.0f, 0.3f, 0.25f, 1.0f});
  for (const Ref<GameObject>& t :
       {map->miniMapTargetArrow1, map->miniMapTargetArrow2, map->miniMapTargetCircle}) {
    t->SetLayer(mapLayer);
  }
  // Left to the scene by the map itself: its copies of the road, its markers and the cameras'
  // masks are made once everything they copy or mask exists.
  map->Init();
}

}  // namespace

void BuildRaceScene(World& world, const TrackLayout& track) {
  BuildRaceScene(world, ResolveRaceSetup(track, 0));
}

void BuildRaceScene(World& world, const RaceSetup& setup) {
  // Creation order is start and update order, and it matters here: the race's session comes first,
  // so that every component that reports to it or shows it finds it; the tracker places the cars, then
  // the cars' statistics read their places, then the standings show them (all in the same frame); the
  // standings zero the shared race state before any trigger can touch it, and the race clock freezes
  // time before the control-mode switch releases it.
  RaceParts parts;
  Session(world, setup);
  TrackerAndCanvas(world, parts);
  GroundAndRoad(world, *setup.track);
  Cars(world, setup, parts);
  StandingsAndClock(world, setup, parts);
  StandingsBoard(world, parts);
  RaceCallouts(world, parts);
  DrivingControls(world, parts);
  ControlSwitch(world, parts);
  TrackGates(world, setup, parts);
  MapPointers(world, parts);
  Countdown(world, setup, parts);
  SceneryAndCameraMounts(world, *setup.track);
  PauseCard(world, parts);
  // The race's tune, under the engines; the pause menu stops and starts it through the player.
  world.CreateObject("AudioScript")->AddComponent<menus::MusicPlayer>()->volume = kMusicVolume;
  // How it looks: the meshes of the road, the cars and the scenery, the sky and the sun.
  DressRaceScene(world, *setup.track);
  // Knocks and slides: pools of small meshes, switched off until used.
  parts.impacts = RaceFeedback(world, parts.players);
  Cameras(world, setup, parts);
  Minimap(world, setup, parts);
  AddRaceRecording(world, setup);
}

bool SetHandDriver(World& world, bool on, bool pedals) {
  for (GameObject* car : world.FindAllByTag(RacerSlots::kPlayerTag)) {
    auto* hand = car->GetComponent<race::HandDriver>();
    if (!car->ActiveInHierarchy() || hand == nullptr) {
      continue;
    }
    if (auto* driver = car->GetComponent<AiDriver>(); driver != nullptr && on) {
      driver->SetEnabled(false);
    }
    // It drives with the keys: the player's input and the player's steering stay on.
    if (auto* input = car->GetComponent<CarInput>()) {
      input->SetEnabled(true);
    }
    auto* steering = car->GetComponent<race::SpeedBasedSteering>();
    auto* controller = car->GetComponent<CarController>();
    if (steering != nullptr && controller != nullptr) {
      PlayerSteering(*steering, controller->Handling(), true);
    }
    hand->pedals = pedals;
    // Steering only is a player's hands on an auto-accelerating car: its taps are written down.
    hand->logKeys = on && !pedals;
    hand->SetEnabled(on);
    return true;
  }
  return false;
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
    auto* steering = car->GetComponent<race::SpeedBasedSteering>();
    auto* controller = car->GetComponent<CarController>();
    if (steering != nullptr && controller != nullptr) {
      PlayerSteering(*steering, controller->Handling(), !on);
    }
    driver->SetEnabled(on);
    return true;
  }
  return false;
}

}  // namespace rv::content
