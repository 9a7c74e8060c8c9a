#include "platform/core/DataFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace rv {
namespace {

namespace fs = std::filesystem;

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rv-datafile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string dir_;
};

// A new file never replaces one that is there, whoever wrote it, and leaves no temporary either way.
TEST_F(DataFileTest, ANewFileNeverReplacesOneThatIsThere) {
  const std::string path = dir_ + "/race.rvr";
  bool taken = true;
  ASSERT_EQ(DataFile::CreateNew(path, "first", taken), "");
  EXPECT_FALSE(taken);
  EXPECT_NE(DataFile::CreateNew(path, "second", taken), "");
  EXPECT_TRUE(taken);
  EXPECT_EQ(Read(path), "first");
  // Two processes after the same name at once: one gets it, the other is told it is taken.
  for (int round = 0; round < 20; ++round) {
    const std::string contested = dir_ + "/contested" + std::to_string(round) + ".rvr";
    pid_t child = fork();
    if (child == 0) {
      bool childTaken = false;
      const std::string error = DataFile::CreateNew(contested, "child", childTaken);
      _exit(error.empty() ? 0 : childTaken ? 1 : 2);
    }
    bool mineTaken = false;
    const bool mine = DataFile::CreateNew(contested, "parent", mineTaken).empty();
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    const bool theirs = WEXITSTATUS(status) == 0;
    EXPECT_NE(WEXITSTATUS(status), 2);
    EXPECT_TRUE(mine != theirs) << "round " << round;
    EXPECT_EQ(mineTaken, theirs);
    EXPECT_EQ(Read(contested), mine ? "parent" : "child");
  }
  for (const auto& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().extension(), ".rvr") << e.path();
  }
}

// A killed writer's temporary goes once it is old; one touched a moment ago may be a live writer's.
TEST_F(DataFileTest, OnlyOldTemporariesAreRemoved) {
  for (const char* name : {"old.rvr.tmp", "old.rvr.77.tmp", "new.rvr.78.tmp", "kept.rvr"}) {
    std::ofstream(dir_ + "/" + name) << "x";
  }
  const utimbuf hourAgo{time(nullptr) - 3600, time(nullptr) - 3600};
  for (const char* name : {"old.rvr.tmp", "old.rvr.77.tmp", "kept.rvr"}) {
    ASSERT_EQ(utime((dir_ + "/" + name).c_str(), &hourAgo), 0);
  }
  fs::create_directory(dir_ + "/folder.tmp");
  utime((dir_ + "/folder.tmp").c_str(), &hourAgo);
  EXPECT_EQ(DataFile::RemoveStaleTemporaries(dir_, 600), 2);
  EXPECT_FALSE(fs::exists(dir_ + "/old.rvr.tmp"));
  EXPECT_FALSE(fs::exists(dir_ + "/old.rvr.77.tmp"));
  EXPECT_TRUE(fs::exists(dir_ + "/new.rvr.78.tmp"));
  EXPECT_TRUE(fs::exists(dir_ + "/kept.rvr"));
  EXPECT_TRUE(fs::is_directory(dir_ + "/folder.tmp"));
}

}  // namespace
}  // namespace rv
