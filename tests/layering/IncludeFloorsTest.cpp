// The floors of src/: every #include goes down a floor or stays on its own, never up or sideways
// where the layering forbids it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IncludeFloors.h"

namespace rv::test {
namespace {

namespace fs = std::filesystem;

/// A src/ tree of its own in a temporary folder, with one header on every floor to include.
class IncludeFloorsTest : public ::testing::Test {
 protected:
  // The process id and test name keep tests that run side by side out of each other's trees.
  IncludeFloorsTest() {
    root = fs::temp_directory_path() / ("rv_floors_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that ended early may have left under the same name; a stray file
    // would show up as an extra violation.
    fs::remove_all(root);
    // The headers have to exist on disk, because Check passes over an include that resolves to no
    // file. They include nothing themselves, so the starting tree has no violations.
    for (const char* floor :
         {"platform/core", "platform/ui", "platform/audio", "platform/physics", "platform/render",
          "platform/racing", "progress", "ads", "garage", "menus", "race", "content", "app"}) {
      Write(std::string(floor) + "/X.h", "#pragma once\n");
    }
  }
  ~IncludeFloorsTest() override { fs::remove_all(root); }

  // Creates missing folders and replaces an existing file. The temporary stream closes at the end
  // of the statement, so the text is on disk before Check reads it.
  void Write(const std::string& file, const std::string& text) {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  }

  fs::path root;
};

TEST_F(IncludeFloorsTest, AnIncludeIsRefusedWhereItGoesUpOrSidewaysAndNamesItsFileAndLine) {
  struct Case {
    const char* file;
    const char* include;  // the whole directive, on line 3
    bool refused;
  };
  const Case cases[] = {
      {"platform/core/A.cpp", "#include \"race/X.h\"", true},  // a platform file reaching the game
      {"platform/physics/A.h", "#include \"progress/X.h\"", true},
      {"platform/core/A.h", "#include \"platform/ui/X.h\"", true},           // core knows no other folder
      {"platform/render/A.cpp", "#include \"platform/physics/X.h\"", true},  // sideways
      {"platform/ui/A.cpp", "#include \"platform/core/X.h\"", false},
      {"platform/racing/A.cpp", "#include \"platform/audio/X.h\"", false},  // through physics
      {"progress/A.h", "#include \"ads/X.h\"", true},
      {"progress/A.h", "#include \"platform/racing/X.h\"", false},
      {"ads/A.cpp", "#include \"garage/X.h\"", true},  // up the chain of game floors
      {"garage/A.cpp", "#include \"menus/X.h\"", true},
      {"menus/A.cpp", "#include \"race/X.h\"", true},
      {"race/A.cpp", "#include \"menus/X.h\"", false},
      {"race/A.cpp", "#include \"ads/X.h\"", false},
      {"race/A.cpp", "#include \"content/X.h\"", true},
      {"content/A.cpp", "#include \"app/X.h\"", true},
      {"app/A.cpp", "#include \"platform/core/X.h\"", false},
      {"platform/core/A.cpp", "#include \"../../race/X.h\"", true},  // a path beside the file
      {"platform/core/A.cpp", "#include <race/X.h>", true},          // angled, through src/
      {"platform/core/A.cpp", "  #  include   \"race/X.h\"  // spaced", true},
      {"platform/core/A.cpp", "#include <vector>", false},
      {"platform/core/A.cpp", "#include \"stb_truetype.h\"", false},  // no file of src/
      {"platform/core/A.cpp", "// #include \"race/X.h\" in a comment", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.include);
    Write(c.file, std::string("// first\n\n") + c.include + "\n");
    const std::vector<IncludeFloors::Violation> found = IncludeFloors::Check(root);
    if (!c.refused) {
      // The message is evaluated only on failure, so front() is not called on an empty vector.
      EXPECT_TRUE(found.empty()) << IncludeFloors::Describe(found.front());
    } else {
      // ASSERT rather than EXPECT, since the lines below index the first element.
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].file, c.file);
      EXPECT_EQ(found[0].line, 3);
      EXPECT_NE(IncludeFloors::Describe(found[0]).find(std::string(c.file) + ":3: includes"),
                std::string::npos);
    }
    // Removed so that the next case, often with another path, finds only its own violation.
    fs::remove(root / c.file);
  }
}

// One file lies in an unknown folder under platform, the other in an unknown top folder. The first
// also has a permitted include, yet yields a single entry because Check stops at the missing
// floor.
TEST_F(IncludeFloorsTest, AFileOnNoFloorIsRefusedSoANewFolderIsPlacedFirst) {
  Write("platform/newthing/A.cpp", "#include \"platform/core/X.h\"\n");
  Write("tools/B.cpp", "\n");
  const std::vector<IncludeFloors::Violation> found = IncludeFloors::Check(root);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].file, "platform/newthing/A.cpp");
  EXPECT_EQ(found[1].file, "tools/B.cpp");
}

TEST_F(IncludeFloorsTest, EveryViolationIsReportedInPathAndLineOrder) {
  Write("platform/ui/A.h", "#include \"platform/core/X.h\"\n#include \"menus/X.h\"\n#include \"app/X.h\"\n");
  Write("garage/B.cpp", "#include \"race/X.h\"\n");
  const std::vector<IncludeFloors::Violation> found = IncludeFloors::Check(root);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(IncludeFloors::Describe(found[0]).substr(0, 12), "garage/B.cpp");
  EXPECT_EQ(found[1].line, 2);
  EXPECT_EQ(found[2].line, 3);
  EXPECT_EQ(found[2].included, "app/X.h");
}

// Runs the same check on the real tree, found through an environment variable. Without the
// variable the test fails instead of passing with nothing scanned.
TEST(IncludeFloors, TheGameSourcesIncludeOnlyWhatTheirFloorMayUse) {
  const char* source = std::getenv("RUSHVALE_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const fs::path src = fs::path(source) / "src";
  // Guards against a wrong folder that exists but holds no sources, where Check would find nothing
  // and the test would pass.
  ASSERT_TRUE(fs::is_directory(src / "platform" / "core"));
  // One failure for each violation, so a single run lists them all.
  for (const IncludeFloors::Violation& v : IncludeFloors::Check(src)) {
    ADD_FAILURE() << "src/" << IncludeFloors::Describe(v);
  }
}

}  // namespace
}  // namespace rv::test
