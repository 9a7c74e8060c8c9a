#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/ScriptRunner.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "progress/RaceResult.h"
#include "race/RaceRecorder.h"

namespace rv::app {
namespace {

using Rect = RectTransform::Rect;

struct Shape {
  int width;
  int height;
};
// The common screens, phones held upright, and the odd shapes a play-through found clashes at: a
// very wide window, an old 4:3 one held upright, a square one and a 5:4 monitor.
constexpr Shape kShapes[] = {{1280, 720}, {1024, 768}, {2560, 1080}, {1680, 720}, {720, 1280}, {1080, 2400},
                             {540, 1170}, {2000, 720}, {480, 640},  {1080, 1080}, {1280, 1024}};

struct Screen {
  const char* scene;
  const char* settle;  // script lines that bring the screen to what the player first sees
  const char* name = nullptr;  // what its pictures are called, when not the scene's name
  bool phoneSized = false;     // held upright, its text and buttons must be big enough for a phone
};
const std::vector<Screen> kMenuScreens = {
    {"Loading", "frames 30"},
    {"Menu", "wait 1.5", nullptr, true},
    {"Menu", "wait 1.5\nclick CalendarClose\nframes 2", "MenuHome", true},
    {"CarSelection", "frames 30", nullptr, true},
    {"Level", "frames 30", nullptr, true},
    {"Menu", "wait 1.5\nclick OnSettingsCall\nwait 3.5", "MenuSettingsPanel"},
    {"Menu", "wait 1.5\nclick OnSettingsCall\nwait 3.5\nclick OnSettingsOpen\nframes 2",
     "MenuSettingsScreen"},
    {"Menu", "wait 1.5\nclick OnSettingsCall\nwait 3.5\nclick OnSettingsOpen\nclick OnControlsOpen\nframes 2",
     "MenuControlsScreen"},
    {"Menu", "wait 1.5\nclick OnSettingsCall\nwait 3.5\nclick OnSettingsOpen\nclick OnSteeringOpen\nframes 2",
     "MenuSteeringScreen"}};
// The race twice: in the countdown, and racing with the driving controls and the speedometer up; the
// completion screen once its interstitial is closed, as the player reads it.
const std::vector<Screen> kRaceScreens = {
    {"Gameplay1", "wait 2"},
    {"Gameplay2", "wait 6"},
    {"Complete", "frames 30\nads show skip\nframes 2"},
    {"Complete", "frames 30\nads show skip\nframes 2", "CompleteLost"},
    {"Gameplay1", "wait 5\nkey Escape\nframes 2\nads show skip\nframes 2", "PauseCard"},
    {"Gameplay1", "wait 5\nkey Escape\nframes 2\nads show skip\nframes 2\nclick OnSettingsOpen\nframes 2",
     "RaceSettingsScreen"},
    {"Gameplay1",
     "wait 5\nkey Escape\nframes 2\nads show skip\nframes 2\nclick OnSettingsOpen\nclick OnControlsOpen\n"
     "click OnRebindRescue\nframes 2",
     "RaceControlsScreen"},
    {"Gameplay1",
     "wait 5\nkey Escape\nframes 2\nads show skip\nframes 2\nclick OnSettingsOpen\nclick OnSteeringOpen\n"
     "frames 2",
     "RaceSteeringScreen"}};

// One drawn part of the screen, as the layout walk reports it.
struct Part {
  const GameObject* object;
  Rect bounds;
  bool button;
  bool text;
  bool panel;  // an image with drawn parts on it: a plate, a card, a strip
};

bool IsAncestor(const GameObject* a, const GameObject* b) {
  for (const Transform* t = b->transform().Parent(); t != nullptr; t = t->Parent()) {
    if (&t->gameObject() == a) {
      return true;
    }
  }
  return false;
}

// What the player would call a clash: two buttons, labels or panels, neither part of the other,
// covering each other by more than a couple of pixels each way. Decorations (an image that neither
// takes presses nor holds anything) may sit on anything: a glow behind a tile, a badge on a coin.
// A part covering the whole screen (a backdrop, a dimmer) is the ground, not a part; and everything
// drawn before a full-screen part that takes presses is behind a modal notice and is not seen.
std::vector<std::string> Problems(World& world, int width, int height) {
  std::vector<Part> parts;
  UiLayout::Visit(world, width, height, [&](const UiLayout::Element& e) {
    const Image* image = e.object->GetComponent<Image>();
    const Text* text = e.object->GetComponent<Text>();
    const bool drawsImage = image != nullptr && image->Enabled() && image->color.a * e.alpha > 0.02f;
    const bool drawsText = text != nullptr && text->Enabled() && !text->text.empty();
    if (!drawsImage && !drawsText) {
      return;
    }
    const Rect r = e.Bounds();
    if (r.width < 1.0f || r.height < 1.0f) {
      return;
    }
    const bool fullScreen = r.width >= width * 0.98f && r.height >= height * 0.98f;
    if (fullScreen) {
      if (drawsImage && image->raycastTarget && image->color.a > 0.3f && !parts.empty()) {
        parts.clear();  // a modal layer: what is under it is not seen
      }
      return;
    }
    const Button* button = e.object->GetComponent<Button>();
    parts.push_back(
        {e.object, r, button != nullptr, drawsText, drawsImage && e.object->transform().ChildCount() > 0});
  });
  std::vector<std::string> problems;
  auto describe = [](const Part& p) {
    std::ostringstream s;
    s << "'" << p.object->Name() << "' (" << p.bounds.x << ", " << p.bounds.y << ", " << p.bounds.width
      << " x " << p.bounds.height << ")";
    return s.str();
  };
  constexpr float kSlack = 2.0f;
  for (const Part& p : parts) {
    if (p.bounds.x < -kSlack || p.bounds.y < -kSlack || p.bounds.x + p.bounds.width > width + kSlack ||
        p.bounds.y + p.bounds.height > height + kSlack) {
      problems.push_back(describe(p) + " runs off the screen");
    }
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& a = parts[i];
    if (!a.button && !a.text && !a.panel) {
      continue;
    }
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      const Part& b = parts[j];
      if ((!b.button && !b.text && !b.panel) || IsAncestor(a.object, b.object) ||
          IsAncestor(b.object, a.object)) {
        continue;
      }
      const float w = std::min(a.bounds.x + a.bounds.width, b.bounds.x + b.bounds.width) -
                      std::max(a.bounds.x, b.bounds.x);
      const float h = std::min(a.bounds.y + a.bounds.height, b.bounds.y + b.bounds.height) -
                      std::max(a.bounds.y, b.bounds.y);
      if (w > kSlack && h > kSlack) {
        problems.push_back(describe(a) + " and " + describe(b) + " overlap");
      }
    }
  }
  return problems;
}

// On a phone held upright, what the screen's own canvas draws must be readable and pressable at arm's
// length: every text at least 2.5 % of the screen's short side high, every button at least 8 % across
// both ways. (A landscape layout shrunk into an upright screen fails this by half.) The ad network's
// own canvases are not the screen's and are left out.
std::vector<std::string> TooSmall(World& world, int width, int height, const std::string& canvasName) {
  std::vector<std::string> problems;
  const float side = static_cast<float>(std::min(width, height));
  UiLayout::Visit(world, width, height, [&](const UiLayout::Element& e) {
    const Transform* root = &e.object->transform();
    while (root->Parent() != nullptr) {
      root = root->Parent();
    }
    if (root->gameObject().Name() != canvasName) {
      return;
    }
    const Text* text = e.object->GetComponent<Text>();
    if (text != nullptr && text->Enabled() && !text->text.empty() &&
        static_cast<float>(text->fontSize) * e.scale < 0.025f * side) {
      problems.push_back("the text of '" + e.object->Name() + "' is " +
                         std::to_string(static_cast<float>(text->fontSize) * e.scale) + " px high");
    }
    const Button* button = e.object->GetComponent<Button>();
    const Rect r = e.Bounds();
    if (button != nullptr && button->Enabled() && std::min(r.width, r.height) < 0.08f * side) {
      problems.push_back("the button '" + e.object->Name() + "' is " + std::to_string(r.width) + " x " +
                         std::to_string(r.height) + " px");
    }
  });
  return problems;
}

// Builds each screen at every shape and checks it; the pictures stay in the build tree's
// tests/screenshots folder, one per screen and shape.
// `prepare` readies the game for each screen before it is loaded; `inspect` checks more of it once it
// is settled.
void CheckScreens(const std::vector<Screen>& screens,
                  const std::function<void(Game&, const Screen&)>& prepare = {},
                  const std::function<void(Game&, const Screen&, const Shape&)>& inspect = {}) {
  Log::SetStderr(false);
  std::filesystem::create_directories("screenshots");
  for (const Shape& shape : kShapes) {
    Game::Config config;
    Game game(config);
    ASSERT_EQ(game.ContentError(), "");
    game.engine().input().SetScreenSize(shape.width, shape.height);
    ASSERT_TRUE(game.Start());
    LogCapture log;
    std::ostringstream out;
    ScriptRunner runner(game, log, out, 60);
    for (const Screen& screen : screens) {
      const std::string size = std::to_string(shape.width) + "x" + std::to_string(shape.height);
      const std::string name = screen.name != nullptr ? screen.name : screen.scene;
      SCOPED_TRACE(name + " at " + size);
      if (prepare) {
        prepare(game, screen);
      }
      const std::string script = std::string("scene ") + screen.scene + "\n" + screen.settle +
                                 "\nscreenshot screenshots/layout-" + name + "-" + size + ".png\n";
      ASSERT_EQ(runner.RunText(script, "layout"), 0) << runner.Error();
      for (const std::string& problem : Problems(game.engine().world(), shape.width, shape.height)) {
        ADD_FAILURE() << problem;
      }
      if (inspect) {
        inspect(game, screen, shape);
      }
      // A phone held upright is at least 16:9; an old 3:4 screen upright is checked for clashes only.
      if (screen.phoneSized && shape.height * 9 >= shape.width * 16) {
        for (const std::string& problem :
             TooSmall(game.engine().world(), shape.width, shape.height, std::string(screen.scene) + "Canvas")) {
          ADD_FAILURE() << problem;
        }
      }
    }
  }
}

TEST(LayoutTest, TheMenuScreensFitEveryShapeWithoutOverlaps) {
  CheckScreens(kMenuScreens);
}

TEST(LayoutTest, TheRaceScreensFitEveryShapeWithoutOverlaps) {
  // As after a won race kept as a recording: the completion screen shows its standings, the level the
  // win opened and WATCH REPLAY, the fullest the card gets.
  CheckScreens(kRaceScreens, [](Game& game, const Screen& screen) {
    if (std::string(screen.scene) != "Complete") {
      return;
    }
    race::RaceRecorder::RememberSaved("layout.rvr");
    // And after a lost one, fourth, which opens nothing: the card without its unlock notice.
    const bool lost = screen.name != nullptr && std::string(screen.name) == "CompleteLost";
    progress::RaceResult result;
    result.level = 1;
    result.laps = 2;
    result.unlockedLevel = lost ? 0 : 2;
    const char* names[] = {"You", "Ace", "Brick", "Cinder", "Dune", "Echo"};
    for (std::size_t i = 0; i < result.racers.size(); ++i) {
      result.racers[i].name = names[i];
      result.racers[i].place = lost ? static_cast<int>((i + 3) % result.racers.size()) : static_cast<int>(i);
      result.racers[i].time = 58.66f + 1.5f * static_cast<float>(result.racers[i].place);
      result.racers[i].estimated = i > 0;
    }
    game.session().Finish(result);
  }, [](Game& game, const Screen& screen, const Shape& shape) {
    // With no unlock notice the standings close up under the time: no empty line where it would be.
    if (screen.name == nullptr || std::string(screen.name) != "CompleteLost") {
      return;
    }
    World& world = game.engine().world();
    const GameObject* time = world.FindByName("timesLabels[0]");
    const GameObject* firstRow = world.FindByName("StandingsRow[0]");
    ASSERT_NE(time, nullptr);
    ASSERT_NE(firstRow, nullptr);
    EXPECT_EQ(world.FindByName("UnlockNotice"), nullptr) << "a lost race opens nothing";
    float scale = 0.0f;
    UiLayout::Visit(world, shape.width, shape.height, [&](const UiLayout::Element& e) {
      if (e.object == time) {
        scale = e.scale;
      }
    });
    const Rect timeRect = UiLayout::ScreenBounds(world, *time, shape.width, shape.height);
    const Rect rowRect = UiLayout::ScreenBounds(world, *firstRow, shape.width, shape.height);
    const float gap = timeRect.y - (rowRect.y + rowRect.height);
    EXPECT_GE(gap, 0.0f) << "the standings run into the time";
    EXPECT_LT(gap, 20.0f * scale) << "the unlock notice's room is left empty between the time and the standings";
  });
}

}  // namespace
}  // namespace rv::app
