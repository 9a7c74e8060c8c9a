/*
 * Checks the two places where log lines can be collected: LogCapture objects, which may be nested,
 * and a file. Lines of all three levels are written and then compared by level, text and order.
 * The file test also makes sure that logging goes on after a path that cannot be opened.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Log.h"

namespace rv {
namespace {

TEST(Log, CaptureKeepsLinesOfAllThreeLevelsInOrder) {
  Log::SetStderr(false);
  LogCapture outer;
  {
    LogCapture inner;
    Log::Info("Coins 300");
    Log::Warning("no music player");
    Log::Error("Layer MiniMapLayer must be assigned in Layer Manager.");
    // An ASSERT, since the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(inner.Lines().size(), 3u);
    EXPECT_EQ(inner.Lines()[0].level, LogLevel::Log);
    EXPECT_EQ(inner.Lines()[0].text, "Coins 300");
    EXPECT_EQ(inner.Lines()[1].level, LogLevel::Warning);
    EXPECT_EQ(inner.Lines()[2].level, LogLevel::Error);
    EXPECT_TRUE(inner.Contains(LogLevel::Warning, "no music player"));
    EXPECT_FALSE(inner.Contains(LogLevel::Error, "no music player")) << "the level must match too";
    EXPECT_FALSE(inner.Contains("no music")) << "whole lines only";
    EXPECT_TRUE(inner.Contains("Coins 300"));
    EXPECT_EQ(inner.Count(LogLevel::Log), 1);
    EXPECT_EQ(inner.Count(LogLevel::Warning), 1);
    EXPECT_EQ(inner.Count(LogLevel::Error), 1);
    inner.Clear();
    EXPECT_FALSE(inner.Contains("Coins 300"));
  }
  Log::Write(LogLevel::Warning, "after the inner capture");
  // The outer capture also received the three lines written while the inner one was open, and
  // clearing the inner one took none of them away: 3 + 1 = 4.
  ASSERT_EQ(outer.Lines().size(), 4u);
  EXPECT_EQ(outer.Lines()[3].text, "after the inner capture");
  EXPECT_STREQ(LogLevelName(LogLevel::Log), "log");
  EXPECT_STREQ(LogLevelName(LogLevel::Warning), "warning");
  EXPECT_STREQ(LogLevelName(LogLevel::Error), "error");
}

TEST(Log, AFileGetsEveryLineWithItsLevel) {
  Log::SetStderr(false);
  // The process id in the name keeps test runs going on at the same time out of each other's
  // directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rv_log_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "game.log";
  ASSERT_TRUE(Log::SetFile(file.string()));
  Log::Info("one");
  Log::Error("two");
  ASSERT_TRUE(Log::SetFile(""));
  Log::Info("not in the file");
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[log] one\n[error] two\n");

  EXPECT_FALSE(Log::SetFile(dir.string())) << "a directory cannot be a log file";
  Log::Info("still fine");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rv
