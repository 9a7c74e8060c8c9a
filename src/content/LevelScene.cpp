#include "content/LevelScene.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "content/ScreenLayout.h"
#include "garage/LevelScreenLocks.h"
#include "garage/LevelSelection.h"
#include "menus/MusicPlayer.h"
#include "platform/core/Color.h"
#include "platform/core/Layers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rv::content {

namespace {

constexpr int kLevels = 10;
constexpr int kCarouselPages = 4;
constexpr int kLauncherLevels = 5;
constexpr int kGridColumns = 5;
constexpr float kTile = 108.0f;
constexpr float kTileGap = 16.0f;
constexpr float kGridMargin = 20.0f;
// Held upright: the same two rows of five on tiles as wide as the screen allows, with the track names
// large enough to read on a phone, and everything stacked down the screen.
constexpr float kUprightTile = 124.0f;
constexpr float kUprightTileGap = 12.0f;
constexpr float kUprightGridMargin = 14.0f;
constexpr int kUprightNameSize = 19;

// One colour per carousel page, so the page that shows is told apart at a glance.
constexpr std::array<Color, kCarouselPages> kPageColors{{
    {0.18f, 0.52f, 0.30f, 0.95f},
    {0.70f, 0.46f, 0.12f, 0.95f},
    {0.52f, 0.20f, 0.58f, 0.95f},
    {0.66f, 0.18f, 0.20f, 0.95f},
}};

// A padlock: a ring for the shackle with a rounded body over its lower half. The object itself is
// the lock icon the launcher shows and hides; the two pictures are its children.
GameObject* Padlock(World& world, const std::string& name, GameObject* parent) {
  GameObject* lock = Child(world, name, parent);
  lock->SetLayer(Layers::kUI);
  Place(lock, kTopRight, {-5.0f, -5.0f}, {30.0f, 36.0f});
  const Color metal{0.95f, 0.78f, 0.22f, 1.0f};
  Picture(world, name + "Shackle", lock, "ring", metal, kTop, {0.0f, 0.0f}, {21.0f, 21.0f});
  Picture(world, name + "Body", lock, "rounded", metal, kBottom, {0.0f, 0.0f}, {30.0f, 22.0f});
  return lock;
}

// A track name as two lines when it has a space, broken at the space nearest its middle, so that it
// fits a small tile.
std::string TwoLines(const std::string& name) {
  const std::size_t middle = name.size() / 2;
  std::size_t best = std::string::npos;
  std::size_t bestDistance = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != ' ') {
      continue;
    }
    const std::size_t distance = i > middle ? i - middle : middle - i;
    if (best == std::string::npos || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  if (best == std::string::npos) {
    return name;
  }
  return name.substr(0, best) + "\n" + name.substr(best + 1);
}

void Tinted(Button* button, Color color) {
  button->GetComponent<Image>()->color = color;
}

}  // namespace

void BuildLevelScene(World& world, const std::vector<std::string>& trackNames) {
  auto trackName = [&trackNames](int level) {
    return level >= 1 && static_cast<std::size_t>(level) <= trackNames.size()
               ? trackNames[static_cast<std::size_t>(level - 1)]
               : std::string();
  };
  // The menus' music plays on through the garage and the level screen, each scene with its own player.
  world.CreateObject("AudioScript")->AddComponent<menus::MusicPlayer>()->volume = 0.5f;
  GameObject* canvas = world.CreateObject("LevelCanvas");
  canvas->SetLayer(Layers::kUI);
  // The whole layout shows on every shape of screen: a tall or wide one only adds room; held upright,
  // the screen has a layout of its own.
  auto* scaling = canvas->AddComponent<Canvas>();
  scaling->scaleMode = Canvas::ScaleMode::Expand;
  scaling->portraitResolution = kPortraitReference;
  GameObject* backdrop = Child(world, "Backdrop", canvas);
  backdrop->SetLayer(Layers::kUI);
  Stretch(backdrop);
  auto* backdropImage = backdrop->AddComponent<Image>();
  backdropImage->color = {0.07f, 0.1f, 0.17f, 1.0f};
  backdropImage->raycastTarget = false;

  GameObject* selectionObject = world.CreateObject("PreferenceManager");
  auto* selection = selectionObject->AddComponent<garage::LevelSelection>();
  GameObject* launcherObject = world.CreateObject("LevelManager");
  auto* launcher = launcherObject->AddComponent<garage::LevelScreenLocks>();

  Upright(&Caption(world, "LevelTitle", canvas, "SELECT LEVEL", kTop, {0.0f, -18.0f}, {640.0f, 72.0f}, 52)
               ->gameObject(),
          kTop, {0.0f, -36.0f}, {380.0f, 64.0f}, 44);
  CaptionedButton(world, "OnBackGarage", canvas, *selection, "OnBackGarage", "BACK", kTopLeft,
                  {16.0f, -16.0f}, {150.0f, 60.0f});

  // Left: every level, two rows of five. Levels 2 to 10 carry the lock icon the launcher keeps
  // in step with the store.
  const float gridWidth = kGridMargin * 2.0f + kGridColumns * kTile + (kGridColumns - 1) * kTileGap;
  const float gridHeight = kGridMargin * 2.0f + 2.0f * kTile + kTileGap + 40.0f;
  GameObject* grid = Plate(world, "LevelGrid", canvas, kLeft, {32.0f, 30.0f}, {gridWidth, gridHeight});
  const float uprightGridWidth =
      kUprightGridMargin * 2.0f + kGridColumns * kUprightTile + (kGridColumns - 1) * kUprightTileGap;
  const float uprightGridHeight = kUprightGridMargin * 2.0f + 2.0f * kUprightTile + kUprightTileGap + 40.0f;
  Upright(grid, kTop, {0.0f, -112.0f}, {uprightGridWidth, uprightGridHeight});
  Upright(&Caption(world, "LevelGridTitle", grid, "ALL LEVELS", kTop, {0.0f, -10.0f}, {gridWidth, 40.0f}, 28)
               ->gameObject(),
          kTop, {0.0f, -8.0f}, {uprightGridWidth, 40.0f});
  for (int level = 1; level <= kLevels; ++level) {
    const int column = (level - 1) % kGridColumns;
    const int row = (level - 1) / kGridColumns;
    const glm::vec2 at{kGridMargin + static_cast<float>(column) * (kTile + kTileGap),
                       -kGridMargin - 40.0f - static_cast<float>(row) * (kTile + kTileGap)};
    const std::string operation = "Level" + std::to_string(level) + "OnClick";
    Button* button = CaptionedButton(world, operation, grid, *selection, operation.c_str(),
                                     std::to_string(level), kTopLeft, at, {kTile, kTile}, 44);
    Upright(&button->gameObject(), kTopLeft,
            {kUprightGridMargin + static_cast<float>(column) * (kUprightTile + kUprightTileGap),
             -kUprightGridMargin - 40.0f - static_cast<float>(row) * (kUprightTile + kUprightTileGap)},
            {kUprightTile, kUprightTile});
    if (const std::string name = trackName(level); !name.empty()) {
      // The number moves up to make room for the track's name under it.
      Place(world.FindByName(operation + "Text"), kTop, {0.0f, -4.0f}, {kTile, 56.0f});
      Upright(world.FindByName(operation + "Text"), kTop, {0.0f, -2.0f}, {kUprightTile, 56.0f});
      Text* trackLabel = Caption(world, "LevelTrackName" + std::to_string(level), &button->gameObject(),
                                 TwoLines(name), kBottom, {0.0f, 6.0f}, {kTile - 6.0f, 40.0f}, 13);
      trackLabel->bold = false;
      Upright(&trackLabel->gameObject(), kBottom, {0.0f, 6.0f}, {kUprightTile - 6.0f, 56.0f}, kUprightNameSize);
    }
    if (level >= 2) {
      GameObject* lock =
          Padlock(world, Indexed("LevelLocks", static_cast<std::size_t>(level - 2)), &button->gameObject());
      // As small as the quick race buttons' locks, in the tile's corner: clear of a two-figure number.
      Place(lock, kTopRight, {-3.0f, -3.0f}, {20.0f, 24.0f});
      Place(world.FindByName(lock->Name() + "Shackle"), kTop, {0.0f, 0.0f}, {14.0f, 14.0f});
      Place(world.FindByName(lock->Name() + "Body"), kBottom, {0.0f, 0.0f}, {20.0f, 15.0f});
      launcher->LevelLocks.push_back(lock);
    }
  }

  // Right: the carousel of the first four levels, one page at a time, and its play button.
  GameObject* carousel = Plate(world, "Carousel", canvas, kRight, {-32.0f, 30.0f}, {480.0f, gridHeight});
  Upright(carousel, kCentre, {0.0f, -30.0f}, {uprightGridWidth, gridHeight});
  for (int page = 0; page < kCarouselPages; ++page) {
    GameObject* card = Plate(world, Indexed("LevelsMain", static_cast<std::size_t>(page)), carousel, kTop,
                             {0.0f, -20.0f}, {300.0f, 180.0f}, kPageColors[static_cast<std::size_t>(page)]);
    Caption(world, "LevelsMainTitle" + std::to_string(page + 1), card, "LEVEL " + std::to_string(page + 1),
            kTop, {0.0f, -12.0f}, {280.0f, 60.0f}, 46);
    Caption(world, "LevelsMainTrack" + std::to_string(page + 1), card, trackName(page + 1), kCentre,
            {0.0f, 0.0f}, {280.0f, 34.0f}, 24);
    Caption(world, "LevelsMainPage" + std::to_string(page + 1), card,
            std::to_string(page + 1) + " / " + std::to_string(kCarouselPages), kBottom, {0.0f, 12.0f},
            {280.0f, 36.0f}, 24);
    if (page >= 1) {
      launcher->otherLocks.push_back(
          {page + 1, Padlock(world, Indexed("PageLocks", static_cast<std::size_t>(page - 1)), card)});
    }
    card->SetActive(page == 0);
    selection->LevelsMain.push_back(card);
  }
  CaptionedButton(world, "OnPreviousClick", carousel, *selection, "OnPreviousClick", "<", kTopLeft,
                  {18.0f, -80.0f}, {64.0f, 64.0f}, 40);
  CaptionedButton(world, "OnNextClick", carousel, *selection, "OnNextClick", ">", kTopRight, {-18.0f, -80.0f},
                  {64.0f, 64.0f}, 40);
  Tinted(CaptionedButton(world, "OnLevelsSelect", carousel, *selection, "OnLevelsSelect", "PLAY", kBottom,
                         {0.0f, 20.0f}, {240.0f, 64.0f}, 32),
         {0.12f, 0.62f, 0.28f, 0.95f});

  // Bottom: the quick launcher of the first five levels, by way of the loading screen.
  GameObject* strip = Plate(world, "QuickRace", canvas, kBottom, {0.0f, 24.0f}, {1216.0f, 96.0f});
  // Upright, the strip takes two rows: its title and the way back to the garage over the five levels.
  constexpr float kUprightQuick = 124.0f;
  Upright(strip, kBottom, {0.0f, 24.0f}, {uprightGridWidth, 176.0f});
  Upright(&Caption(world, "QuickRaceTitle", strip, "QUICK RACE", kLeft, {24.0f, 0.0f}, {220.0f, 60.0f}, 30,
                   TextAnchor::MiddleLeft)
               ->gameObject(),
          kTopLeft, {24.0f, -14.0f}, {260.0f, 64.0f});
  for (int level = 1; level <= kLauncherLevels; ++level) {
    const std::string operation = "Level" + std::to_string(level);
    Button* quick = CaptionedButton(
        world, operation, strip, *launcher, operation.c_str(), "LEVEL " + std::to_string(level), kLeft,
        {260.0f + static_cast<float>(level - 1) * 156.0f, 0.0f}, {140.0f, 60.0f}, 24);
    Upright(&quick->gameObject(), kBottomLeft,
            {kUprightGridMargin + static_cast<float>(level - 1) * (kUprightQuick + kUprightTileGap), 14.0f},
            {kUprightQuick, 72.0f});
    if (level >= 2) {
      GameObject* lock =
          Padlock(world, Indexed("QuickLocks", static_cast<std::size_t>(level - 2)), &quick->gameObject());
      // Smaller, in the button's corner, clear of its caption's letters.
      Place(lock, kTopRight, {-3.0f, -3.0f}, {20.0f, 24.0f});
      Place(world.FindByName(lock->Name() + "Shackle"), kTop, {0.0f, 0.0f}, {14.0f, 14.0f});
      Place(world.FindByName(lock->Name() + "Body"), kBottom, {0.0f, 0.0f}, {20.0f, 15.0f});
      launcher->otherLocks.push_back({level, lock});
    }
  }
  Button* toGarage = CaptionedButton(world, "Back", strip, *launcher, "Back", "GARAGE", kRight, {-24.0f, 0.0f},
                                     {150.0f, 60.0f}, 24);
  Tinted(toGarage, {0.36f, 0.38f, 0.46f, 0.95f});
  Upright(&toGarage->gameObject(), kTopRight, {-kUprightGridMargin, -14.0f}, {180.0f, 64.0f});

  // Over everything once a level has been chosen: the screen dims and the loading word shows. The
  // dimmed panel takes every press, so nothing else is chosen while the scene change waits.
  GameObject* panel = Child(world, "LevelPanel", canvas);
  panel->SetLayer(Layers::kUI);
  Stretch(panel);
  panel->AddComponent<Image>()->color = {0.0f, 0.0f, 0.0f, 0.6f};
  Caption(world, "LevelPanelTitle", panel, "GET READY", kCentre, {0.0f, 90.0f}, {600.0f, 80.0f}, 56);
  panel->SetActive(false);
  selection->LevelPanel = panel;
  launcher->LevelPanel = panel;

  // Above the quick race strip: how a locked level opens.
  NoticeLine* notice = Notice(world, canvas, kBottom, {0.0f, 134.0f});
  Upright(world.FindByNameIncludingInactive("Notice"), kBottom, {0.0f, 216.0f}, {640.0f, 60.0f});
  selection->notice = notice;
  launcher->notice = notice;

  GameObject* loading =
      &Caption(world, "Loading", canvas, "Loading...", kCentre, {0.0f, 0.0f}, {500.0f, 90.0f}, 48)
           ->gameObject();
  loading->SetActive(false);
  selection->Loading = loading;
  launcher->Loading = loading;
}

}  // namespace rv::content
