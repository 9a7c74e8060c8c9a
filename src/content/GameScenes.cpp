#include "content/GameScenes.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "content/CarLoader.h"
#include "content/CheckedTracks.h"
#include "content/CarSelectionScene.h"
#include "content/CompleteScene.h"
#include "content/LevelScene.h"
#include "content/LevelSceneLoader.h"
#include "content/LoadingScene.h"
#include "content/MenuScene.h"
#include "content/RaceScene.h"
#include "content/RaceSetup.h"
#include "content/ScreenLayout.h"
#include "content/ThemeLoader.h"
#include "content/TrackLayout.h"
#include "content/TrackLoader.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/ProgramWarmUp.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/GameSession.h"
#include "race/FinishPlaceAnnouncement.h"

namespace rv::content {

namespace {

// The level loading screen: the level's number and track name over a bar that fills with its
// percentage.
void BuildLevelLoading(World& world, const std::vector<TrackLayout>* tracks) {
  world.CreateObject("loadingScene");
  GameObject* canvas = world.CreateObject("LevelLoadingCanvas");
  canvas->SetLayer(Layers::kUI);
  canvas->AddComponent<Canvas>();
  GameObject* background = Child(world, "LevelLoadingBackground", canvas);
  background->SetLayer(Layers::kUI);
  Stretch(background);
  background->AddComponent<Image>()->color = {0.04f, 0.05f, 0.09f, 1.0f};
  // The race asked for; with none, a stored value that is no level races level 1 (the loader says so in
  // the log), so it shows level 1.
  const int level = LevelSceneLoader::RaceLevel();
  const bool known = tracks != nullptr && level >= 1 && static_cast<std::size_t>(level) <= tracks->size();
  // Captions do not wrap: sized for the narrowest screen (about 640 units wide at 1080x2400).
  Caption(world, "LevelTitle", background, known ? "LEVEL " + std::to_string(level) : "LEVEL", kCentre,
          {0.0f, 120.0f}, {600.0f, 80.0f}, 64);
  Caption(world, "LevelTrackName", background,
          known ? (*tracks)[static_cast<std::size_t>(level) - 1].name : "", kCentre, {0.0f, 50.0f},
          {600.0f, 56.0f}, 40)
      ->color = {0.96f, 0.62f, 0.16f, 1.0f};
  Plate(world, "LoadingBarBack", background, kCentre, {0.0f, -40.0f}, {520.0f, 26.0f},
        {1.0f, 1.0f, 1.0f, 0.15f});
  GameObject* bar = Child(world, "LoadingBar", background);
  bar->SetLayer(Layers::kUI);
  Place(bar, kCentre, {0.0f, -40.0f}, {520.0f, 26.0f});
  auto* image = bar->AddComponent<Image>();
  // Plain: a rounded sprite cut by the fill smears its end cap over the filled part.
  image->type = ImageType::Filled;
  image->fillMethod = FillMethod::Horizontal;
  image->color = {0.96f, 0.62f, 0.16f, 1.0f};
  image->raycastTarget = false;
  image->SetFillAmount(0.0f);
  Text* percent =
      Caption(world, "LoadingPercent", background, "0%", kCentre, {0.0f, -100.0f}, {300.0f, 56.0f}, 40);
  auto* loader = world.CreateObject("LevelSceneLoader")->AddComponent<LevelSceneLoader>();
  loader->bar = image;
  loader->percent = percent;
  // The race's programs are compiled while the bar fills, not in the countdown's first frames.
  world.CreateObject("ProgramWarmUp")->AddComponent<ProgramWarmUp>();
}

// Every screen takes clicks, taps and the keyboard focus through an event system made before
// anything else in it.
void RegisterScene(SceneManager& scenes, const std::string& name, std::function<void(World&)> build) {
  scenes.Register(name, [build = std::move(build)](World& world) {
    world.CreateObject("EventSystem")->AddComponent<EventSystem>();
    build(world);
  });
}

// The race scene of `level`: its track read at start-up, now (a quick race read only its own), or the
// test loop; the race asked for when it is this level's.
void BuildRaceOfLevel(World& world, const GameContent* content, int level) {
  const auto index = static_cast<std::size_t>(level - 1);
  // The race asked for, when it is this level's (a scene loaded by name races as the store says).
  const progress::RaceRequest* request = progress::GameSession::CurrentRequest();
  if (content != nullptr && content->parkedTestTrack) {
    TrackLayout parked = TestTrack();
    parked.racingLine.clear();  // no line to follow: the opponents' drivers stay put
    BuildRaceScene(world, ResolveRaceSetup(parked, level, request));
  } else if (content != nullptr && index < content->tracks.size() &&
             !content->tracks[index].centreLine.empty()) {
    BuildRaceScene(world, ResolveRaceSetup(content->tracks[index], level, request));
  } else if (content != nullptr && !content->tracksFrom.empty()) {
    // Not read at start-up (a quick race reads only its own level): read and checked now.
    TrackLoadResult one = LoadTrack(TrackFile(content->tracksFrom, level));
    if (!one.ok()) {
      throw std::runtime_error(one.error);
    }
    BuildRaceScene(world, ResolveRaceSetup(one.track, level, request));
  } else {
    const TrackLayout loop = TestTrack();
    BuildRaceScene(world, ResolveRaceSetup(loop, level, request));
  }
}

}  // namespace

std::string LoadGameContent(GameContent& content, int onlyLevel, CheckedTracks* checked) {
  DataDirectoryResult data = FindDataDirectory();
  if (!data.ok()) {
    return data.error;
  }
  content.tracksFrom = data.path;
  // The cars and the levels' looks are read once for the run (every race and the garage use them),
  // also for a quick race: both files are small.
  if (const CarSetResult& cars = ShippedCars(); !cars.ok()) {
    return cars.error;
  }
  if (const ThemeSetResult& themes = ShippedThemes(); !themes.ok()) {
    return themes.error;
  }
  if (onlyLevel >= 1 && onlyLevel <= kTrackCount) {
    TrackLoadResult one = LoadTrack(TrackFile(data.path, onlyLevel));
    if (!one.ok()) {
      return one.error;
    }
    content.tracks.assign(static_cast<std::size_t>(kTrackCount), TrackLayout{});
    content.tracks[static_cast<std::size_t>(onlyLevel - 1)] = std::move(one.track);
  } else if (checked == nullptr) {
    TrackSetResult set = LoadAllTracks(data.path);
    if (!set.ok()) {
      return set.error;
    }
    content.tracks = std::move(set.tracks);
  } else {
    content.tracks.assign(static_cast<std::size_t>(kTrackCount), TrackLayout{});
    for (int level = 1; level <= kTrackCount; ++level) {
      const std::filesystem::path file = TrackFile(data.path, level);
      TrackLayout& track = content.tracks[static_cast<std::size_t>(level - 1)];
      std::ifstream in(file, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      const std::string text = bytes.str();
      if (in && std::filesystem::is_regular_file(file)) {
        if (std::optional<std::string> name = checked->NameFor(level, text)) {
          // Checked as it is by this build before: its race lays it out (BuildRaceOfLevel).
          track.name = std::move(*name);
          continue;
        }
        TrackLoadResult one = ParseTrack(text, file.string());
        if (!one.ok()) {
          return one.error;
        }
        checked->Remember(level, text, one.track.name);
        track = std::move(one.track);
      } else {
        // Missing or unreadable: the reader says which.
        TrackLoadResult one = LoadTrack(file);
        if (!one.ok()) {
          return one.error;
        }
        track = std::move(one.track);
      }
    }
    if (std::string error = checked->Save(); !error.empty()) {
      Log::Warning("Track checks not remembered: " + error);
    }
  }
  return LoadAdsSettings((data.path / "ads.json").string(), content.ads);
}

void RegisterGameScenes(SceneManager& scenes, std::shared_ptr<const GameContent> content) {
  // Screens fill in as their components arrive; until then a scene holds only its root, so that
  // scene loads, scripts and `print scene` already work end to end.
  std::map<std::string, int, std::less<>> raceScenes;
  for (int level = 1; level <= kTrackCount; ++level) {
    raceScenes.emplace(RaceSceneName(level), level);
  }
  for (std::string_view name : kSceneNames) {
    std::string scene(name);
    if (auto race = raceScenes.find(scene); race != raceScenes.end()) {
      const int level = race->second;
      RegisterScene(scenes, scene,
                    [content, level](World& world) { BuildRaceOfLevel(world, content.get(), level); });
    } else if (scene == "loadingScene") {
      RegisterScene(scenes, scene, [content](World& world) {
        BuildLevelLoading(world, content != nullptr ? &content->tracks : nullptr);
      });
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
      RegisterScene(scenes, scene, [content](World& world) {
        std::vector<std::string> names;
        if (content != nullptr) {
          for (const TrackLayout& track : content->tracks) {
            names.push_back(track.name);
          }
        }
        BuildLevelScene(world, names);
      });
    } else if (scene == "Complete") {
      RegisterScene(scenes, scene, BuildCompleteScene);
    } else {
      RegisterScene(scenes, scene, [scene](World& world) { world.CreateObject(scene); });
    }
  }
}

}  // namespace rv::content
