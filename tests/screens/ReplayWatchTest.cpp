#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "app/GameView.h"
#include "app/QuickRace.h"
#include "app/WindowedLoop.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "race/CompleteDetail.h"

namespace rv::app {
namespace {

// Every saved key with its value, floats by their bits.
std::vector<std::string> SavedKeys(const PreferenceStore& store) {
  std::vector<std::string> keys;
  for (const PreferenceStore::Entry& e : store.Entries()) {
    std::uint32_t raw = 0;
    std::memcpy(&raw, &e.f, sizeof raw);
    keys.push_back(e.key + "=" + std::to_string(e.i) + "/" + std::to_string(raw) + "/" + e.s);
  }
  return keys;
}

std::string TextOf(Engine& engine, const char* name) {
  GameObject* object = engine.world().FindByName(name);
  const Text* text = object != nullptr ? object->GetComponent<Text>() : nullptr;
  return text != nullptr ? text->text : "(no " + std::string(name) + ")";
}

void PushKey(SDL_Keycode key) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
}

// A finger on the middle of the interface element `name`, as SDL reports it (fractions of the window
// from its top-left corner).
void PushTap(Engine& engine, const char* name) {
  const glm::vec2 size(engine.input().ScreenWidth(), engine.input().ScreenHeight());
  float x = -1.0f;
  float y = -1.0f;
  UiLayout::Visit(engine.world(), static_cast<int>(size.x), static_cast<int>(size.y),
                  [&](const UiLayout::Element& e) {
                    if (e.object->Name() == name) {
                      const RectTransform::Rect r = e.Bounds();
                      x = (r.x + r.width / 2.0f) / size.x;
                      y = 1.0f - (r.y + r.height / 2.0f) / size.y;
                    }
                  });
  ASSERT_GE(x, 0.0f) << "no " << name << " on the screen";
  for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
}

// WATCH REPLAY on the completion screen, in the window's own loop: however the player leaves the
// playback (the back key, the pause key or button, or watching it to its end), they are back on the
// completion screen of the race they drove, with its result, and the race played again left nothing
// in the saved game, no recording and no result of its own.
TEST(ReplayWatchTest, LeavingAReplayReturnsToTheCompletionScreenOfTheRaceDriven) {
  Log::SetStderr(false);
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("rv-replay-watch-" + std::to_string(getpid()))).string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    std::function<void(Engine&)> leave;
    int presses = 1;
  };
  const std::vector<Case> cases = {
      {"the back key", [](Engine&) { PushKey(SDLK_ESCAPE); }},
      {"a tap on the race's pause button", [](Engine& engine) { PushTap(engine, "pauseButton"); }},
      // Right steps 5 s on, one press a frame.
      {"watched to its end", [](Engine&) { PushKey(SDLK_RIGHT); }, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game::Config config;
    config.dataDir = dir;
    config.onlyLevel = 1;
    Game game(config);
    ASSERT_EQ(game.ContentError(), "");
    GameView view;
    GameView::Config viewConfig;
    viewConfig.display.width = 640;
    viewConfig.display.height = 360;
    viewConfig.offscreen = true;
    viewConfig.dataDir = dir;
    ASSERT_EQ(view.Open(viewConfig, game.engine()), "");
    const QuickRaceResult raced = RunQuickRace(game, 1, 1, 1, /*autopilot=*/true, 60, 900.0);
    ASSERT_TRUE(raced.finished);
    SdlAudioOutput audio;
    WindowedLoop loop(game, view, audio);
    ASSERT_TRUE(loop.Step());
    Engine& engine = game.engine();
    ASSERT_EQ(engine.scenes().GetActiveScene().name, "Complete");
    const std::string time = TextOf(engine, "timesLabels[0]");
    const std::string place = TextOf(engine, "Result");
    game.store().Save();
    const std::vector<std::string> saved = SavedKeys(game.store());
    const auto recordings = std::distance(std::filesystem::directory_iterator(dir + "/replays"), {});

    auto* detail = engine.world().FindByName("CompleteDetail")->GetComponent<race::CompleteDetail>();
    detail->OnWatchReplayClick();
    // Into the playback, and a couple of seconds of it.
    for (int k = 0; k < 6; ++k) {
      ASSERT_TRUE(loop.Step());
    }
    ASSERT_TRUE(engine.scenes().GetActiveScene().name.starts_with("Gameplay"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(loop.Step());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(engine.scenes().GetActiveScene().name.starts_with("Gameplay"));

    for (int k = 0; k < c.presses && engine.scenes().GetActiveScene().name != "Complete"; ++k) {
      c.leave(engine);
      ASSERT_TRUE(loop.Step());
    }
    for (int k = 0; k < 10; ++k) {
      ASSERT_TRUE(loop.Step());
    }
    EXPECT_EQ(engine.scenes().GetActiveScene().name, "Complete");
    EXPECT_EQ(TextOf(engine, "timesLabels[0]"), time);
    EXPECT_EQ(TextOf(engine, "Result"), place);
    ASSERT_NE(game.session().LastResult(), std::nullopt);
    EXPECT_FLOAT_EQ(game.session().LastResult()->Player().time, raced.raceTime);
    // Another watch can start from here.
    GameObject* watch = engine.world().FindByName("OnWatchReplayClick");
    EXPECT_TRUE(watch != nullptr && watch->ActiveInHierarchy());
    // Time does not run on the completion screen, nor does the race go on beneath it.
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    game.store().Save();
    EXPECT_EQ(SavedKeys(game.store()), saved);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/replays"), {}), recordings);
  }
  std::filesystem::remove_all(dir);
  Log::SetStderr(true);
}

}  // namespace
}  // namespace rv::app
