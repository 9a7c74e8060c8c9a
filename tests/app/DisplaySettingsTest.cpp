#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/DisplaySettings.h"

namespace rv::app {
namespace {

class DisplaySettingsTest : public ::testing::Test {
 protected:
  DisplaySettingsTest() {
    dir = (std::filesystem::temp_directory_path() /
           ("rv-settings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
              .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~DisplaySettingsTest() override { std::filesystem::remove_all(dir); }

  void Write(const std::string& text) const { std::ofstream(dir + "/settings.json") << text; }

  std::string dir;
};

TEST_F(DisplaySettingsTest, WhatIsSavedComesBackAndNoFileGivesTheDefaults) {
  std::string warning = "x";
  EXPECT_EQ(DisplaySettings::Load(dir, &warning), DisplaySettings{});
  EXPECT_EQ(warning, "");

  DisplaySettings s;
  s.fullscreen = true;
  s.width = 1920;
  s.height = 1080;
  s.vsync = false;
  s.showFps = true;
  ASSERT_EQ(s.Save(dir), "");
  EXPECT_EQ(DisplaySettings::Load(dir, &warning), s);
  EXPECT_EQ(warning, "");
  EXPECT_FALSE(std::filesystem::exists(dir + "/settings.json.tmp"));
}

TEST_F(DisplaySettingsTest, ABadFileOrValueFallsBackToTheDefaultWithAWarning) {
  struct Case {
    const char* text;
    DisplaySettings expected;
    const char* warned;  // part of the warning; "" when none is expected
  };
  DisplaySettings big;
  big.width = 2560;
  DisplaySettings windowed;
  windowed.showFps = true;
  const Case cases[] = {
      {"not json at all {", {}, "not a JSON object"},
      {"[1, 2]", {}, "not a JSON object"},
      {R"({"width": 2560, "height": 100})", big, "'height' is not a whole number of pixels from 240"},
      {R"({"width": 99999})", {}, "'width'"},
      {R"({"width": 1280.5})", {}, "'width'"},
      {R"({"fullscreen": "yes", "showFps": true})", windowed, "'fullscreen' is not true or false"},
      {R"({"showFps": true, "somethingNew": 3})", windowed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write(c.text);
    std::string warning;
    EXPECT_EQ(DisplaySettings::Load(dir, &warning), c.expected);
    if (std::string(c.warned).empty()) {
      EXPECT_EQ(warning, "");
    } else {
      EXPECT_NE(warning.find(c.warned), std::string::npos) << warning;
    }
  }
}

// The temporary a save of this process writes through: its own, named by the process id.
std::string Temporary(const std::string& dir) {
  return dir + "/settings.json." + std::to_string(getpid()) + ".tmp";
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
  EXPECT_EQ(DisplaySettings::MoveFrom(oldDir, oldDir + "/."), "");
  EXPECT_EQ(read(oldFile), R"({"width": 800})");

  // A folder in the way of the settings folder: the old file stays and the reason is given.
  std::filesystem::remove_all(dir + "/config");
  std::ofstream(dir + "/config") << "a file, not a folder";
  EXPECT_NE(DisplaySettings::MoveFrom(oldDir, newDir), "");
  EXPECT_EQ(read(oldFile), R"({"width": 800})");
}

}  // namespace
}  // namespace rv::app
