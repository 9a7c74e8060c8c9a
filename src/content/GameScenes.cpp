#include "content/GameScenes.h"

#include <functional>
#include <string>

#include "content/CarSelectionScene.h"
#include "content/CompleteScene.h"
#include "content/LevelScene.h"
#include "content/LevelSceneLoader.h"
#include "content/LoadingScene.h"
#include "content/MenuScene.h"
#include "content/RaceScene.h"
#include "content/TrackLayout.h"
#include "content/TrackLoader.h"
#include "platform/core/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "race/finishwe.h"

namespace rv::content {

namespace {

void BuildLevelLoading(World& world) {
  world.CreateObject("loadingScene");
  GameObject* bar = world.CreateObject("LoadingBar");
  auto* image = bar->AddComponent<Image>();
  image->type = ImageType::Filled;
  image->SetFillAmount(0.0f);
  world.CreateObject("LevelSceneLoader")->AddComponent<LevelSceneLoader>()->bar = image;
}

// Every screen takes clicks, taps and the keyboard focus through an event system made before
// anything else in it.
void RegisterScene(SceneManager& scenes, const std::string& name, std::function<void(World&)> build) {
  scenes.Register(name, [build = std::move(build)](World& world) {
    world.CreateObject("EventSystem")->AddComponent<EventSystem>();
    build(world);
  });
}

}  // namespace

std::string LoadGameContent(GameContent& content) {
  DataDirectoryResult data = FindDataDirectory();
  if (!data.ok()) {
    return data.error;
  }
  TrackSetResult set = LoadAllTracks(data.path);
  if (!set.ok()) {
    return set.error;
  }
  content.tracks = std::move(set.tracks);
  return LoadAdsSettings((data.path / "ads.json").string(), content.ads);
}

void RegisterGameScenes(SceneManager& scenes, std::shared_ptr<const GameContent> content) {
  // Screens fill in as their components arrive; until then a scene holds only its root, so that
  // scene loads, scripts and `print scene` already work end to end.
  for (std::string_view name : kSceneNames) {
    std::string scene(name);
    if (scene.rfind("Gameplay", 0) == 0) {
      const std::size_t level = std::stoul(scene.substr(8));
      RegisterScene(scenes, scene, [content, level](World& world) {
        if (content != nullptr && content->parkedTestTrack) {
          TrackLayout parked = TestTrack();
          parked.racingLine.clear();  // no line to follow: the opponents' drivers stay put
          BuildRaceScene(world, parked);
        } else if (content != nullptr && level <= content->tracks.size()) {
          BuildRaceScene(world, content->tracks[level - 1]);
        } else {
          BuildRaceScene(world, TestTrack());
        }
      });
    } else if (scene == "loadingScene") {
      RegisterScene(scenes, scene, BuildLevelLoading);
    } else if (scene == "Loading") {
      RegisterScene(scenes, scene, [content](World& world) {
        BuildLoadingScene(world, content != nullptr ? content->ads : AdsSettings{});
      });
    } else if (scene == "Menu") {
      RegisterScene(scenes, scene, BuildMenuScene);
    } else if (scene == "CarSelection") {
      RegisterScene(scenes, scene, [content](World& world) {
        BuildCarSelectionScene(world, content != nullptr ? content->ads : AdsSettings{});
      });
    } else if (scene == "Level") {
      RegisterScene(scenes, scene, BuildLevelScene);
    } else if (scene == "Complete") {
      RegisterScene(scenes, scene, BuildCompleteScene);
    } else {
      RegisterScene(scenes, scene, [scene](World& world) { world.CreateObject(scene); });
    }
  }
}

}  // namespace rv::content
