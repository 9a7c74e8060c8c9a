#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/CarControllerSettings.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/racing/MapMarker.h"
#include "platform/racing/RaceLap.h"
#include "platform/racing/RacePosition.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "progress/GameSession.h"
#include "progress/ProgressKeys.h"
#include "race/CheckpointMarker.h"
#include "race/CheckpointMarkerReset.h"
#include "race/CheckpointPassReset.h"
#include "race/ControlModeSwitch.h"
#include "race/FinishLineLapCounter.h"
#include "race/FinishPlaceAnnouncement.h"
#include "race/FinishPlaceRecorder.h"
#include "race/GamePauseManager.h"
#include "race/RaceClock.h"
#include "race/RaceSession.h"
#include "race/RaceStandings.h"
#include "race/RacerCheckPoints.h"
#include "race/RacerStatistics.h"
#include "race/StartCountdown.h"

namespace rv::race::test {

/// How the race scene of a test is made. The defaults make a whole, correctly wired race scene.
struct RaceOptions {
  /// Names of the numbered checkpoints, in creation order.
  std::vector<std::string> checkpointNames = {"1", "2", "3", "4"};
  /// Checkpoint numbers (by name) that arm the finish line.
  std::set<std::string> crossed = {"4"};
  // Goes to the clock as it stands and is not derived from checkpointNames, so a test can set 20
  // while the scene keeps four checkpoints.
  int totalCheckpoints = 4;
  /// Racer name of each player car (garage order) and of each opponent.
  std::array<std::string, 6> playerNames = {"You", "You", "You", "You", "You", "You"};
  std::array<std::string, 5> opponentNames = {"Rival1", "Rival2", "Rival3", "Rival4", "Rival5"};
  // From 0 to 5: it indexes opponentNames, so a larger number would read past that array.
  int opponentCount = 5;
  /// Without the control-mode switch nothing releases the time the clock freezes.
  bool withControlSwitch = true;
  bool withClock = true;
};

/// What the last race scene built holds; pointers are good until the next scene load.
struct RaceObjects {
  RaceStandings* manager = nullptr;
  RaceClock* clock = nullptr;
  // Sits on finish, the trigger object, so a car entering finish reaches it. finishLine is on an
  // object of its own without a collider.
  FinishLineLapCounter* finishLiner = nullptr;
  FinishPlaceRecorder* finishLine = nullptr;
  GameObject* finish = nullptr;
  // All six in garage order, built inactive; Player() picks the selected one.
  std::array<GameObject*, 6> playerCars{};
  std::vector<GameObject*> opponents;
  std::vector<GameObject*> checkpoints;
  std::array<GameObject*, 2> markers{};
  GameObject* resetMarkers = nullptr;
  GameObject* resetChecks = nullptr;
  std::array<Text*, 6> names{};
  std::array<Text*, 6> positions{};
  Text* lapIndicator = nullptr;
  Text* uiTimer = nullptr;
  GameObject* wrongwayIndicator = nullptr;
  GameObject* wrongWayImage = nullptr;
  GameObject* controlsCanvas = nullptr;
  GamePauseManager* pause = nullptr;
  GameObject* pausePanel = nullptr;
  GameObject* loading = nullptr;
  Button* pauseButton = nullptr;
  // This button and the next two are children of pausePanel, which starts hidden.
  Button* resumeButton = nullptr;
  Button* restartButton = nullptr;
  Button* homeButton = nullptr;
  // Null, like the switches, when the scene is made without the control-mode switch.
  ControlModeSwitch* controls = nullptr;
  std::array<Button*, 3> switches{};  // arrow, gyro, steering
};

/// An engine with the game's scene list as far as the race needs it ("Gameplay1" to "Gameplay5" at
/// build positions 3 to 7, "Complete" after them), an in-memory preference store, and a game session
/// of its own, as the game has. Every race scene starts with a race session of its own.
class RaceTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 64.0;  // exact in binary, so holds end on known frames
  inline static const std::shared_ptr<const AudioClip> kChime = AudioClip::Create("chime", 0.5f);

  RaceTest() {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store);
    progress::GameSession::SetCurrent(&session);
    CarControllerSettings::Instance().mobileController = MobileControllerType::TouchScreen;
    SceneManager& scenes = engine.scenes();
    for (const char* name : {"Loading", "Menu", "CarSelection"}) {
      scenes.Register(name, [name](World& world) { world.CreateObject(name); });
    }
    for (const char* name : {"Gameplay1", "Gameplay2", "Gameplay3", "Gameplay4", "Gameplay5"}) {
      scenes.Register(name, [this](World& world) { BuildRace(world); });
    }
    scenes.Register("Complete", [this](World& world) { BuildComplete(world); });
  }
  ~RaceTest() override {
    engine.world().Clear();
    progress::GameSession::SetCurrent(nullptr);
    PlayerPrefs::SetStore(nullptr);
  }
  /// The race session of the scene now loaded.
  RaceSession& Session() { return RaceSession::In(engine.world()); }
  /// The finish line no longer counts the player's next entry: the player has just crossed it.
  void Disarm() {
    if (Session().Of(RacerSlots::kPlayer).armed) {
      Enter(race.finish, Player());
    }
  }
  /// Racer slot `slot` reported as the gates would report it: `laps` counted laps (each through an
  /// arming checkpoint, then the line), then numbered checkpoint `checkpoint` (0: none after them).
  void Report(int slot, int laps, int checkpoint) {
    for (int lap = 0; lap < laps; ++lap) {
      Session().ReportCheckpoint(slot, 1, true);
      Session().ReportFinishLine(slot);
    }
    if (checkpoint > 0) {
      Session().ReportCheckpoint(slot, checkpoint, false);
    }
  }

  // Writes the preference that BuildRace reads, so it has to come before the load. Positions run
  // from 1 to 6.
  void SelectCar(int position) { progress::kSelectedPlayerCar.Set(position); }
  /// Loads a race scene as the game does and runs its start-up.
  void LoadRace(const char* scene = "Gameplay1") { ASSERT_TRUE(engine.LoadSceneNow(scene)); }
  /// Loads a race scene at the end of a frame: built and awake, its start-up still to come, so that a
  /// test can miswire it first.
  void BuildRaceOnly(const char* scene = "Gameplay1") {
    ASSERT_TRUE(LoadScene(scene));
    Frames(1);
  }
  // At time scale 0 the frames still run and input is still read, but game time stands still.
  void Frames(int count, double seconds = kFrame) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(seconds);
    }
  }
  /// `car` drives into the trigger on `trigger`, through the engine's trigger path.
  void Enter(GameObject* trigger, GameObject* car) {
    // Both objects must have a Collider, which those made by Car and Trigger do.
    engine.world().RaiseTriggerEnter(*trigger->GetComponent<Collider>(), *car->GetComponent<Collider>());
  }
  // Returns the first checkpoint of that name. An unknown name records a failure and returns null
  // without ending the test, so the name has to be one of options.checkpointNames.
  GameObject* Checkpoint(const std::string& name) {
    for (GameObject* c : race.checkpoints) {
      if (c->Name() == name) {
        return c;
      }
    }
    ADD_FAILURE() << "no checkpoint " << name;
    return nullptr;
  }
  // selected_ counts from 1 and the array from 0: with car 3 selected this is playerCars[2].
  // Before the first race load the array holds nulls.
  GameObject* Player() { return race.playerCars[static_cast<std::size_t>(selected_ - 1)]; }
  /// One counted lap of the player: through the arming checkpoint, then the finish line.
  void PlayerLap() {
    // Takes the first name in string order, so crossed must not be empty and that name must be an
    // existing checkpoint.
    Enter(Checkpoint(*options.crossed.begin()), Player());
    Enter(race.finish, Player());
  }
  std::string ActiveScene() { return engine.scenes().GetActiveScene().name; }

  PreferenceStore store{""};
  progress::GameSession session;
  RaceOptions options;
  // Refilled by BuildRace alone: after a change to Menu or Complete it still holds the old scene's
  // pointers.
  RaceObjects race;
  Text* completeResult = nullptr;
  // Declared last of these and so destroyed before them, while options and race, which its scene
  // builders use, still exist.
  Engine engine;

 private:
  GameObject* Make(World& world, std::string name, GameObject* parent = nullptr) {
    return world.CreateObject(std::move(name), parent != nullptr ? &parent->transform() : nullptr);
  }
  Text* Label(World& world, std::string name) { return Make(world, std::move(name))->AddComponent<Text>(); }
  // The tag serves as the object's name too, so all six player cars are called PlayerCar, while
  // opponents get enemyCar1 to enemyCar5.
  GameObject* Car(World& world, const std::string& tag, const std::string& racerName) {
    GameObject* car = Make(world, tag);
    car->SetTag(tag);
    car->AddComponent<Collider>();
    car->AddComponent<RacePosition>();
    auto* stats = car->AddComponent<RacerStatistics>();
    stats->racerName = racerName;
    return car;
  }
  GameObject* Trigger(World& world, std::string name) {
    GameObject* object = Make(world, std::move(name));
    object->AddComponent<Collider>()->isTrigger = true;
    return object;
  }
  // The listener is bound by the operation's name as text, so the compiler does not catch a wrong
  // one.
  Button* SwitchButton(World& world, const char* name, ControlModeSwitch* target, const char* operation) {
    auto* button = Make(world, name)->AddComponent<Button>();
    button->onClick.AddListener(*target, operation);
    return button;
  }

  void BuildRace(World& world) {
    race = {};
    // As the game's builder does, the session first; its level is the scene's (build position 3 on).
    auto* raceSession = world.CreateObject("RaceSession")->AddComponent<RaceSession>();
    raceSession->level = engine.scenes().GetActiveScene().buildIndex - 2;
    {
      const int k = progress::kSelectedPlayerCar.Get();
      selected_ = (k >= 1 && k <= 6) ? k : 1;
    }
    // Cars first, so that every frame the board reads the ranks their statistics took that frame.
    for (std::size_t i = 0; i < 6; ++i) {
      GameObject* car = Car(world, "PlayerCar", options.playerNames[i]);
      car->AddComponent<RaceLap>();
      car->SetActive(false);
      race.playerCars[i] = car;
    }
    for (int n = 1; n <= options.opponentCount; ++n) {
      race.opponents.push_back(
          Car(world, "enemyCar" + std::to_string(n), options.opponentNames[static_cast<std::size_t>(n - 1)]));
    }
    for (const std::string& name : options.checkpointNames) {
      GameObject* checkpoint = Trigger(world, name);
      checkpoint->SetTag("checkPoints");
      checkpoint->AddComponent<RacerCheckPoints>()->Crossed = options.crossed.count(name) > 0;
      race.checkpoints.push_back(checkpoint);
    }
    for (std::size_t i = 0; i < race.markers.size(); ++i) {
      GameObject* marker = Trigger(world, "CheckPoints[" + std::to_string(i) + "]");
      auto* chime = marker->AddComponent<AudioSource>();
      chime->clip = kChime;
      chime->playOnAwake = false;
      marker->AddComponent<CheckpointMarker>()->aud = chime;
      race.markers[i] = marker;
    }
    race.resetMarkers = Trigger(world, "ResetCCC");
    auto* resetMarkers = race.resetMarkers->AddComponent<CheckpointMarkerReset>();
    for (GameObject* marker : race.markers) {
      resetMarkers->CheckPoints.emplace_back(marker);
    }
    race.resetChecks = Trigger(world, "ResetChecks");
    auto* resetChecks = race.resetChecks->AddComponent<CheckpointPassReset>();
    for (GameObject* checkpoint : race.checkpoints) {
      resetChecks->RacerCheckPoints.emplace_back(checkpoint->GetComponent<RacerCheckPoints>());
    }

    GameObject* templates = Make(world, "Templates");
    templates->SetActive(false);
    Make(world, "playerPointer", templates)->AddComponent<MapMarker>();
    Make(world, "opponentPointer", templates)->AddComponent<MapMarker>();

    for (std::size_t r = 0; r < 6; ++r) {
      race.names[r] = Label(world, "RacerName[" + std::to_string(r) + "]");
      race.positions[r] = Label(world, "RacerPosition[" + std::to_string(r) + "]");
    }
    race.lapIndicator = Label(world, "LapIndicator");
    Text* positionIndicator = Label(world, "PositionIndicator");
    race.wrongwayIndicator = Make(world, "WrongwayIndicator");
    race.wrongWayImage = Make(world, "WrongWayImage");
    race.wrongWayImage->SetActive(false);

    auto* manager = Make(world, "RaceManger")->AddComponent<RaceStandings>();
    for (GameObject* car : race.playerCars) {
      manager->VehiclePlayers.emplace_back(car);
    }
    for (GameObject* car : race.opponents) {
      manager->VehicleEnemies.emplace_back(car);
    }
    for (std::size_t r = 0; r < 6; ++r) {
      manager->RacerName[r] = race.names[r];
      manager->RacerPosition[r] = race.positions[r];
    }
    manager->PositionIndicator = positionIndicator;
    manager->LapIndicator = race.lapIndicator;
    manager->WrongwayIndicator = race.wrongwayIndicator;
    manager->WrongWayImage = race.wrongWayImage;
    manager->playerPointer = world.FindByNameIncludingInactive("playerPointer");
    manager->opponentPointer = world.FindByNameIncludingInactive("opponentPointer");
    race.manager = manager;

    if (options.withClock) {
      race.uiTimer = Label(world, "UITimer");
      race.clock = Make(world, "GuiManager")->AddComponent<RaceClock>();
      race.clock->UITimer = race.uiTimer;
      race.clock->totalCheckpoints = options.totalCheckpoints;
    }

    race.controlsCanvas = Make(world, "controlsCanvas");
    race.finish = Trigger(world, "FinishLiner");
    race.finishLiner = race.finish->AddComponent<FinishLineLapCounter>();
    race.finishLiner->controlsCanvas = race.controlsCanvas;
    race.finishLine = Make(world, "FinishLine")->AddComponent<FinishPlaceRecorder>();
    for (GameObject* car : race.playerCars) {
      race.finishLine->Cars.emplace_back(car);
    }

    race.pausePanel = Make(world, "PausePanel");
    race.pausePanel->SetActive(false);
    race.loading = Make(world, "Loading");
    race.loading->SetActive(false);
    GameObject* pauseObject = Make(world, "GamePauseManager");
    race.pause = pauseObject->AddComponent<GamePauseManager>();
    race.pause->PausePanel = race.pausePanel;
    race.pause->Loading = race.loading;
    auto wire = [&](const char* name, const char* operation, GameObject* parent) {
      auto* button = Make(world, name, parent)->AddComponent<Button>();
      button->onClick.AddListener(*race.pause, operation);
      return button;
    };
    race.pauseButton = wire("OnPauseGame", "OnPauseGame", nullptr);
    race.pause->pauseButton = &race.pauseButton->gameObject();
    race.resumeButton = wire("OnResumeGame", "OnResumeGame", race.pausePanel);
    race.restartButton = wire("OnRestartGame", "OnRestartGame", race.pausePanel);
    race.homeButton = wire("OnHomeClick", "OnHomeClick", race.pausePanel);

    // The switch starts after the clock: it releases the time the clock freezes.
    if (options.withControlSwitch) {
      race.controls = Make(world, "SetControls")->AddComponent<ControlModeSwitch>();
      race.switches[0] = SwitchButton(world, "ArrowControls", race.controls, "ButtonsControl");
      race.switches[1] = SwitchButton(world, "GyroControls", race.controls, "TiltControls");
      race.switches[2] = SwitchButton(world, "SteeringControls", race.controls, "SteeringControl");
      race.controls->ArrowControls = &race.switches[0]->gameObject();
      race.controls->GyroControls = &race.switches[1]->gameObject();
      race.controls->SteeringControls = &race.switches[2]->gameObject();
    }
  }

  // Makes no clock and leaves race untouched, so the times shown here have to come from what the
  // closed race left behind.
  void BuildComplete(World& world) {
    completeResult = world.CreateObject("Result")->AddComponent<Text>();
    world.CreateObject("finishwe")->AddComponent<FinishPlaceAnnouncement>()->Result = completeResult;
  }

  // The car of the last built race, counted from 1 and already limited to 1 to 6; a SelectCar call
  // after the load does not change it.
  int selected_ = 1;
};

}  // namespace rv::race::test
