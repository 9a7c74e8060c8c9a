#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/DisplaySettings.h"

namespace rv::app {
namespace {

class DisplaySettingsTest : public ::testing::Test {
 protected:
  DisplaySettingsTest() {
    // The running test's name is part of the path, so tests of this fixture run in parallel
    // processes do not share a folder. gtest builds a new fixture for each test, so
    // current_test_info() is already set here.
    dir = (std::filesystem::temp_directory_path() /
           ("rv-settings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
              .string();
    // Leftovers of an aborted run would be loaded as settings, and the first test relies on
    // finding no file.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~DisplaySettingsTest() override { std::filesystem::remove_all(dir); }

  // The stream is a temporary, so the file is flushed and closed when the statement ends and a
  // Load on the next line sees the whole text. Opening truncates, so each call replaces the
  // previous content.
  void Write(const std::string& text) const { std::ofstream(dir + "/settings.json") << text; }

  std::string dir;
};

TEST_F(DisplaySettingsTest, WhatIsSavedComesBackAndNoFileGivesTheDefaults) {
  std::vector<std::string> warnings{"x"};
  EXPECT_EQ(DisplaySettings::Load(dir, &warnings), DisplaySettings{});
  EXPECT_TRUE(warnings.empty());

  DisplaySettings s;
  s.fullscreen = true;
  s.width = 1920;
  s.height = 1080;
  s.vsync = false;
  s.showFps = true;
  s.quality = GraphicsQuality::Preset::Low;
  s.frameCap = DisplaySettings::kNoFrameCap;
  s.musicVolume = 0;
  s.effectsVolume = 55;
  s.difficulty = DisplaySettings::Difficulty::Hard;
  s.autoAccelerate = true;
  s.steeringAssist = true;
  s.tunings.steeringSensitivity = 150;
  s.tunings.stickDeadZone = 30;
  s.tunings.stickSensitivity = 25;
  s.tunings.tiltDeadZone = 0;
  s.tunings.tiltSensitivity = 200;
  s.tunings.tiltCalibration = -0.25;
  s.bindings = nlohmann::ordered_json::parse(R"({"keyboard": {"throttle": ["W", "Up"]}})");
  ASSERT_EQ(s.Save(dir), "");
  EXPECT_EQ(DisplaySettings::Load(dir, &warnings), s);
  EXPECT_TRUE(warnings.empty());
  EXPECT_FALSE(std::filesystem::exists(dir + "/settings.json.tmp"));
}

// Each thing wrong gives its setting's default and one warning of its own, naming the key; what is
// right beside it is kept.
TEST_F(DisplaySettingsTest, EachBadOrUnknownValueFallsBackToItsDefaultWithOneWarning) {
  struct Case {
    const char* text;
    std::vector<const char*> warned;  // one part of each warning, in order
    std::function<void(DisplaySettings&)> expect;  // what differs from the defaults
  };
  const Case cases[] = {
      {"not json at all {", {"not a JSON object"}, [](DisplaySettings&) {}},
      {"[1, 2]", {"not a JSON object"}, [](DisplaySettings&) {}},
      {R"({"width": 2560, "height": 100})", {"'height' is 100, not a whole number of pixels from 240"},
       [](DisplaySettings& s) { s.width = 2560; }},
      {R"({"width": 99999, "vsync": false})", {"'width'"}, [](DisplaySettings& s) { s.vsync = false; }},
      {R"({"width": 1280.5})", {"'width'"}, [](DisplaySettings&) {}},
      {R"({"fullscreen": "yes", "showFps": true})", {"'fullscreen' is \"yes\", not true or false"},
       [](DisplaySettings& s) { s.showFps = true; }},
      {R"({"showFps": true, "somethingNew": 3})", {"'somethingNew' is not a setting"},
       [](DisplaySettings& s) { s.showFps = true; }},
      {R"({"quality": "ultra", "frameCap": 45, "musicVolume": 101, "effectsVolume": -1})",
       {"'quality'", "'frameCap' is 45, not 30, 60 or \"none\"", "'musicVolume'", "'effectsVolume'"},
       [](DisplaySettings&) {}},
      {R"({"quality": "LOW", "frameCap": "30", "difficulty": "insane", "autoAccelerate": 1})",
       {"'quality'", "'frameCap'", "'difficulty'", "'autoAccelerate'"}, [](DisplaySettings&) {}},
      {R"({"steeringSensitivity": 10, "stickDeadZone": 51, "stickSensitivity": "x", "tiltDeadZone": 31,
           "tiltSensitivity": 201, "tiltCalibration": 1.5})",
       {"'steeringSensitivity'", "'stickDeadZone'", "'stickSensitivity'", "'tiltDeadZone'", "'tiltSensitivity'",
        "'tiltCalibration'"},
       [](DisplaySettings&) {}},
      {R"({"bindings": ["W"], "quality": "low", "frameCap": "none", "tiltCalibration": -1})", {"'bindings'"},
       [](DisplaySettings& s) {
         s.quality = GraphicsQuality::Preset::Low;
         s.frameCap = DisplaySettings::kNoFrameCap;
         s.tunings.tiltCalibration = -1.0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write(c.text);
    std::vector<std::string> warnings;
    DisplaySettings expected;
    c.expect(expected);
    EXPECT_EQ(DisplaySettings::Load(dir, &warnings), expected);
    ASSERT_EQ(warnings.size(), c.warned.size());
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      EXPECT_NE(warnings[i].find(c.warned[i]), std::string::npos) << warnings[i];
      EXPECT_NE(warnings[i].find("settings.json"), std::string::npos) << warnings[i];
    }
  }
}

// The temporary a save of this process writes through: its own, named by the process id.
std::string Temporary(const std::string& dir) {
  return dir + "/settings.json." + std::to_string(getpid()) + ".tmp";
}

// A change from the settings screen is checked as the file is: a bad one changes nothing.
TEST_F(DisplaySettingsTest, SetTakesWhatTheFileWouldAndRefusesTheRest) {
  DisplaySettings s;
  EXPECT_EQ(s.Set("quality", "medium"), "");
  EXPECT_EQ(s.quality, GraphicsQuality::Preset::Medium);
  EXPECT_EQ(s.Set("frameCap", "none"), "");
  EXPECT_EQ(s.Get("frameCap"), "none");
  EXPECT_EQ(s.Set("frameCap", 30), "");
  EXPECT_EQ(s.frameCap, 30);
  const DisplaySettings before = s;
  EXPECT_NE(s.Set("frameCap", 31), "");
  EXPECT_NE(s.Set("musicVolume", 100.5), "");
  EXPECT_NE(s.Set("noSuchKey", 1), "");
  EXPECT_EQ(s, before);
  EXPECT_TRUE(s.Get("noSuchKey").is_null());
  EXPECT_EQ(s.ToJson().size(), 18u) << "bindings are left out while they are the game's own";
}

TEST_F(DisplaySettingsTest, SavingWhereItCannotWriteSaysSoAndKeepsTheOldFile) {
  DisplaySettings s;
  EXPECT_NE(s.Save(dir + "/missing/folder"), "");
  Write(R"({"showFps": true})");
  std::filesystem::create_directory(Temporary(dir));  // the temporary cannot be made
  EXPECT_NE(s.Save(dir), "");
  EXPECT_TRUE(DisplaySettings::Load(dir, nullptr).showFps) << "the old settings are still there";
}

TEST_F(DisplaySettingsTest, LinkAtTheTemporaryNameIsRefusedAndItsTargetUntouched) {
  const std::string target = dir + "/elsewhere.txt";
  std::ofstream(target) << "someone else's file";
  std::filesystem::create_symlink(target, Temporary(dir));
  Write(R"({"showFps": true})");
  DisplaySettings s;
  const std::string error = s.Save(dir);
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's file");
  EXPECT_TRUE(std::filesystem::is_symlink(Temporary(dir)));
  EXPECT_TRUE(DisplaySettings::Load(dir, nullptr).showFps) << "the old settings are still there";

  // A temporary a crash of an earlier process with this id left behind is replaced, and the save
  // goes through.
  std::filesystem::remove(Temporary(dir));
  std::ofstream(Temporary(dir)) << "half a file";
  EXPECT_EQ(s.Save(dir), "");
  EXPECT_FALSE(DisplaySettings::Load(dir, nullptr).showFps);
  EXPECT_FALSE(std::filesystem::exists(Temporary(dir)));
}

// Settings kept beside the progress by earlier versions move to the settings folder once; nothing
// is ever lost or overwritten on the way.
TEST_F(DisplaySettingsTest, OldSettingsMoveOnceAndNeverReplaceNewOnes) {
  const std::string oldDir = dir + "/data";
  // Neither config nor rushvale exists yet, so the move has to create both levels.
  const std::string newDir = dir + "/config/rushvale";
  std::filesystem::create_directories(oldDir);
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string oldFile = oldDir + "/settings.json";
  const std::string newFile = newDir + "/settings.json";
  const std::string old = R"({"width": 1600, "height": 900})";

  EXPECT_EQ(DisplaySettings::MoveFrom(oldDir, newDir), "");
  EXPECT_FALSE(std::filesystem::exists(newDir)) << "nothing to move makes nothing";

  std::ofstream(oldFile) << old;
  EXPECT_EQ(DisplaySettings::MoveFrom(oldDir, newDir), "");
  // Compared as text, so the file must arrive unchanged, not parsed and written out again.
  EXPECT_EQ(read(newFile), old);
  EXPECT_FALSE(std::filesystem::exists(oldFile));
  EXPECT_EQ(DisplaySettings::Load(newDir, nullptr).width, 1600);

  // Both there: the new one wins and the old one stays as it was.
  std::ofstream(oldFile) << R"({"width": 800})";
  EXPECT_EQ(DisplaySettings::MoveFrom(oldDir, newDir), "");
  EXPECT_EQ(read(newFile), old);
  EXPECT_EQ(read(oldFile), R"({"width": 800})");

  // The same folder under two names is not a move.
  std::filesystem::remove(newFile);
  // The two paths differ as text but name one folder. Copying the file onto itself and then
  // deleting the source would lose it.
  EXPECT_EQ(DisplaySettings::MoveFrom(oldDir, oldDir + "/."), "");
  EXPECT_EQ(read(oldFile), R"({"width": 800})");

  // A folder in the way of the settings folder: the old file stays and the reason is given.
  std::filesystem::remove_all(dir + "/config");
  // A plain file named config makes it impossible to create config/rushvale below it.
  std::ofstream(dir + "/config") << "a file, not a folder";
  EXPECT_NE(DisplaySettings::MoveFrom(oldDir, newDir), "");
  EXPECT_EQ(read(oldFile), R"({"width": 800})");
}

}  // namespace
}  // namespace rv::app
