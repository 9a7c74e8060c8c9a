#include "content/GameScenes.h"

#include <string>

#include "content/RaceScene.h"
#include "content/TrackLayout.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "race/finishwe.h"

namespace rv::content {

namespace {

void BuildComplete(World& world) {
  world.CreateObject("Complete");
  GameObject* label = world.CreateObject("Result");
  label->AddComponent<Text>();
  world.CreateObject("finishwe")->AddComponent<race::finishwe>()->Result = label->GetComponent<Text>();
}

}  // namespace

void RegisterGameScenes(SceneManager& scenes) {
  // Screens fill in as their components arrive; until then a scene holds only its root, so that
  // scene loads, scripts and `print scene` already work end to end. Every race runs on the test
  // loop until the real tracks exist.
  for (std::string_view name : kSceneNames) {
    std::string scene(name);
    if (scene.rfind("Gameplay", 0) == 0) {
      scenes.Register(scene, [](World& world) { BuildRaceScene(world, TestTrack()); });
    } else if (scene == "Complete") {
      scenes.Register(scene, BuildComplete);
    } else {
      scenes.Register(scene, [scene](World& world) { world.CreateObject(scene); });
    }
  }
}

}  // namespace rv::content
