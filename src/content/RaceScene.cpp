#include "content/RaceScene.h"

#include <array>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Collider.h"
#include "platform/core/Color.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/racing/MapMarker.h"
#include "platform/racing/RaceGate.h"
#include "platform/racing/RaceLap.h"
#include "platform/racing/RacePosition.h"
#include "platform/racing/RaceTracker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "race/Camerseta.h"
#include "race/CheckPoints.h"
#include "race/FinishLine.h"
#include "race/FinishLiner.h"
#include "race/GamePauseManager.h"
#include "race/GuiManager.h"
#include "race/PositionScreenUI.h"
#include "race/RaceManger.h"
#include "race/RacerCheckPoints.h"
#include "race/RacerSlots.h"
#include "race/ResetCCC.h"
#include "race/ResetChecks.h"
#include "race/SetControls.h"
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

GameObject* TriggerAt(World& world, const std::string& name, const glm::vec3& position) {
  GameObject* o = world.CreateObject(name);
  o->transform().SetPosition(position);
  o->AddComponent<Collider>()->isTrigger = true;
  return o;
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
                const std::string& vehicleName, const glm::vec3& position, const glm::vec3& forward,
                RaceTracker& tracker) {
  GameObject* car = world.CreateObject(name);
  car->SetTag(tag);
  car->transform().SetPosition(position);
  car->transform().LookAt(position + forward);
  car->AddComponent<Collider>();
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

  // --- cars: the six of the garage (the chosen one is switched on at start), then the opponents ---
  std::vector<Ref<GameObject>> players;
  std::vector<Ref<GameObject>> opponents;
  static constexpr std::array<const char*, 6> kGarageCars = {"Falcon", "Viper", "Comet",
                                                             "Blaze",  "Titan", "Nova"};
  static constexpr std::array<const char*, 5> kOpponents = {"Ace", "Brick", "Cinder", "Dune", "Echo"};
  const glm::vec3 forward = track.finishForward;
  auto gridAt = [&](std::size_t slot) {
    return slot < track.grid.size() ? track.grid[slot] : glm::vec3(0.0f);
  };
  for (std::size_t k = 0; k < kGarageCars.size(); ++k) {
    // Named by garage position: all six bear the player's tag, and scripts must tell them apart.
    GameObject* car = Car(world, Indexed("VehiclePlayers", k), "PlayerCar", std::string(kPlayerRacerName),
                          kGarageCars[k], gridAt(0), forward, *tracker);
    auto* place = car->AddComponent<race::PositionScreenUI>();
    place->index = race::type::Text;
    place->textUI = positionLabel;
    car->SetActive(false);
    players.emplace_back(car);
  }
  for (std::size_t n = 0; n < kOpponents.size(); ++n) {
    std::string tag(RacerSlots::kTags[n + 1]);
    GameObject* car = Car(world, tag, tag.c_str(), kOpponents[n], std::string(kOpponents[n]) + " GT",
                          gridAt(n + 1), forward, *tracker);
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
    GameObject* o = TriggerAt(world, std::to_string(i + 1), cp.position);
    o->SetTag(std::string(RacerSlots::kCheckpointTag));
    o->transform().LookAt(cp.position + cp.forward);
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
    GameObject* o = TriggerAt(world, Indexed("CheckPoints", i), track.markers[i]);
    auto* sound = o->AddComponent<AudioSource>();
    sound->clip = chime;
    sound->playOnAwake = false;
    o->AddComponent<race::CheckPoints>()->aud = sound;
    markers.emplace_back(o);
  }
  TriggerAt(world, "ResetCCC", track.markerReset)->AddComponent<race::ResetCCC>()->CheckPoints = markers;
  auto* resetChecks =
      TriggerAt(world, "ResetChecks", track.checkpointReset)->AddComponent<race::ResetChecks>();
  for (const Ref<GameObject>& cp : tracker->checkpoints) {
    resetChecks->RacerCheckPoints.emplace_back(cp->GetComponent<race::RacerCheckPoints>());
  }

  GameObject* finish = TriggerAt(world, "FinishLiner", track.finishLine);
  finish->transform().LookAt(track.finishLine + forward);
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
  countdown->starter = world.CreateObject("starter");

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

}  // namespace rv::content
