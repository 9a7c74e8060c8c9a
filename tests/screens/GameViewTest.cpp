#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/DisplaySettings.h"
#include "app/GameView.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace rv::app {
namespace {

// The player's display keys on an offscreen view of a scene with one camera.
class GameViewTest : public ::testing::Test {
 protected:
  GameViewTest() {
    Log::SetStderr(false);
    // One folder a test and a process: ctest runs tests side by side, and two builds' tests may run at once.
    dir = (std::filesystem::temp_directory_path() /
           ("rv-gameview-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(getpid())))
              .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    GameObject* camera = engine.world().CreateObject("Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
  }
  ~GameViewTest() override { std::filesystem::remove_all(dir); }

  void Open() {
    GameView::Config config;
    config.display.width = 320;
    config.display.height = 240;
    config.offscreen = true;
    config.dataDir = dir;
    config.settingsDir = dir + "/config";  // not there yet: made when first written
    // Open returns an empty string on success and the reason otherwise. The assertion leaves only
    // this helper, so callers must check HasFatalFailure before using the view.
    ASSERT_EQ(view.Open(config, engine), "");
  }
  // A key tapped, and the frame the game sees it in drawn.
  void Tap(Key key) {
    // HandleKeys has to run between the two engine frames: the first brings the tap in, the second
    // moves past it, so tapping the same key again counts as a new press.
    engine.input().TapKey(key);
    engine.Frame(1.0 / 60.0);
    view.HandleKeys();
    view.Draw();
    engine.Frame(1.0 / 60.0);
  }

  std::string dir;
  Engine engine;
  GameView view;
};

TEST_F(GameViewTest, F12SavesWhatTheScreenShowsIntoTheScreenshotsFolder) {
  Open();
  if (HasFatalFailure()) {
    return;
  }
  Tap(Key::F12);
  int pictures = 0;
  // The iterator throws if the folder was not made, which fails the test too.
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/screenshots")) {
    EXPECT_EQ(entry.path().extension(), ".png");
    EXPECT_GT(entry.file_size(), 100u);
    ++pictures;
  }
  EXPECT_EQ(pictures, 1);
}

TEST_F(GameViewTest, F3ShowsTheFrameCounterAndRemembersIt) {
  Open();
  if (HasFatalFailure()) {
    return;
  }
  EXPECT_EQ(engine.world().FindByName("FrameCounter"), nullptr);
  Tap(Key::F3);
  EXPECT_NE(engine.world().FindByName("FrameCounter"), nullptr);
  // Read back from disk, so this checks the saved file and not the view's own state.
  EXPECT_TRUE(DisplaySettings::Load(dir + "/config", nullptr).showFps) << "kept for the next start";
  EXPECT_FALSE(std::filesystem::exists(dir + "/" + DisplaySettings::kFileName)) << "not beside the progress";
  Tap(Key::F3);
  EXPECT_EQ(engine.world().FindByName("FrameCounter"), nullptr);
  EXPECT_FALSE(DisplaySettings::Load(dir + "/config", nullptr).showFps);
}

// A setting changed as the settings screen does it is applied at once and kept; the same value
// again, or a refused one, writes nothing.
TEST_F(GameViewTest, AChangedSettingIsAppliedAndKeptAndNothingElseIsWritten) {
  Open();
  if (HasFatalFailure()) {
    return;
  }
  const std::string file = dir + "/config/" + DisplaySettings::kFileName;
  EXPECT_EQ(view.ChangeSetting("quality", "high"), "");
  EXPECT_NE(view.ChangeSetting("quality", "ultra"), "");
  EXPECT_NE(view.ChangeSetting("frameCap", 45), "");
  EXPECT_FALSE(std::filesystem::exists(file)) << "nothing changed, nothing written";

  EXPECT_EQ(view.ChangeSetting("quality", "low"), "");
  EXPECT_EQ(view.renderer().Quality(), GraphicsQuality::For(GraphicsQuality::Preset::Low));
  EXPECT_EQ(DisplaySettings::Load(dir + "/config", nullptr).quality, GraphicsQuality::Preset::Low);
  EXPECT_EQ(view.ChangeSetting("frameCap", "none"), "");
  EXPECT_EQ(view.FrameBudgetSeconds(), 0.0);
  EXPECT_EQ(view.ChangeSetting("frameCap", 30), "");
  EXPECT_DOUBLE_EQ(view.FrameBudgetSeconds(), 1.0 / 30.0);
  EXPECT_EQ(DisplaySettings::Load(dir + "/config", nullptr).frameCap, 30);
}

// A run started with choices of its own over the file's (--no-vsync, --width/--height, --quality; in
// a page its canvas's size, no full screen, vsync) keeps writing the file's values for them when the
// player changes another setting; a page's window keys cannot be changed at all.
TEST_F(GameViewTest, WhatARunLaysOverTheFileIsNeverWrittenToIt) {
  struct Case {
    const char* what;
    bool page;
  };
  for (const Case& c : {Case{"a desktop window", false}, Case{"a page's canvas", true}}) {
    SCOPED_TRACE(c.what);
    const std::string settingsDir = dir + "/" + (c.page ? "page" : "desktop");
    GameView::Config config;
    DisplaySettings file;
    file.fullscreen = true;
    file.width = 1111;
    file.height = 777;
    file.vsync = true;
    file.quality = GraphicsQuality::Preset::Medium;
    config.saved = file;
    config.display = file;
    config.display.fullscreen = false;
    config.display.width = 320;
    config.display.height = 240;
    config.display.vsync = false;
    config.quality = GraphicsQuality::Preset::Low;
    config.page = c.page;
    config.offscreen = true;
    config.settingsDir = settingsDir;
    {
      GameView run;
      ASSERT_EQ(run.Open(config, engine), "");
      EXPECT_EQ(run.ChangeSetting("frameCap", 30), "");
      EXPECT_EQ(run.ChangeSetting("showFps", true), "");
      EXPECT_EQ(run.ChangeSetting("fullscreen", false) != "", c.page) << "a page's canvas decides it";
      EXPECT_EQ(run.ChangeSetting("vsync", true) != "", c.page);
    }
    const DisplaySettings kept = DisplaySettings::Load(settingsDir, nullptr);
    EXPECT_EQ(kept.frameCap, 30);
    EXPECT_TRUE(kept.showFps);
    EXPECT_EQ(kept.width, 1111);
    EXPECT_EQ(kept.height, 777);
    EXPECT_EQ(kept.quality, GraphicsQuality::Preset::Medium);
    EXPECT_EQ(kept.fullscreen, c.page) << "the player's own choice (a window) on a desktop, the file's in a page";
    EXPECT_TRUE(kept.vsync);
  }
}

TEST_F(GameViewTest, AScreenshotIntoAFolderThatCannotBeMadeSaysWhy) {
  Open();
  if (HasFatalFailure()) {
    return;
  }
  std::filesystem::create_directories(dir + "/blocked");
  { std::ofstream(dir + "/blocked/file") << "x"; }
  // A regular file stands where a folder is needed, so the path cannot be made. The next call
  // shows that the view still works afterwards and makes several missing folders at once.
  EXPECT_NE(view.Screenshot(dir + "/blocked/file/shot.png"), "");
  EXPECT_EQ(view.Screenshot(dir + "/made/on/the/way/shot.png"), "");
  EXPECT_TRUE(std::filesystem::exists(dir + "/made/on/the/way/shot.png"));
}

}  // namespace
}  // namespace rv::app
