/*
 * Checks how the game's command line is read and which folders it keeps its data and settings in.
 * The parser tests hand argument lists to ParseCommandLine and look at the options and the error
 * text it returns, where an empty error means the arguments were accepted. One test scans the
 * game's sources and so needs the environment that ctest gives it. The folder tests change
 * environment variables of the whole process, so they share a fixture that puts the old values
 * back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>

#include "app/CommandLine.h"
#include "app/DataDirectory.h"

namespace rv::app {
namespace {

TEST(CommandLineTest, ReadsEveryOptionItKnows) {
  // The list has to be valid as a whole: --script is refused without --headless, and --headless
  // without --script or --race-now, so the two stand together here.
  ParseResult r = ParseCommandLine({"--headless", "--script", "s.rvs", "--data-dir", "/tmp/d", "--seed", "42",
                                    "--fps", "30", "--scene", "Menu", "--log-file", "l.txt", "--width", "800",
                                    "--height", "600", "--fullscreen"});
  ASSERT_EQ(r.error, "");
  const Options& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "s.rvs");
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(o.scene, "Menu");
  EXPECT_EQ(o.logFile, "l.txt");
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_TRUE(o.fullscreen);

  // Level 10, car 6 and 9 laps are the highest values the parser takes, so a limit set one too low
  // fails here. The refusals below try 11 levels, and 0 and 10 laps, from the other side.
  ParseResult race =
      ParseCommandLine({"--race-now", "--level", "10", "--car", "6", "--laps", "9", "--autopilot", "--headless"});
  ASSERT_EQ(race.error, "");
  EXPECT_EQ(race.options.level, 10);
  EXPECT_EQ(race.options.car, 6);
  EXPECT_EQ(race.options.laps, 9);
  EXPECT_TRUE(race.options.autopilot);
  // Zero means that no --laps was given. It cannot be confused with a typed value, since "--laps
  // 0" is refused.
  EXPECT_EQ(ParseCommandLine({"--race-now"}).options.laps, 0) << "the level's own";

  ParseResult sound = ParseCommandLine({"--race-now", "--headless", "--sound-file", "race.wav"});
  ASSERT_EQ(sound.error, "");
  EXPECT_EQ(sound.options.soundFile, "race.wav");
}

TEST(CommandLineTest, DefaultsAreThoseOfAPlayerStartingTheGame) {
  ParseResult r = ParseCommandLine({});
  ASSERT_EQ(r.error, "");
  EXPECT_FALSE(r.options.headless);
  EXPECT_EQ(r.options.fps, 60);
  EXPECT_EQ(r.options.scene, "");
  EXPECT_EQ(r.options.dataDir, "");
}

TEST(CommandLineTest, RefusesNonsenseWithAReason) {
  struct Case {
    // At least one argument is needed, because the failure message below prints the first one.
    std::vector<std::string> args;
    // The whole message, compared exactly, so rewording one in the parser means changing it here
    // too. Empty means that the arguments must be accepted.
    std::string error;
  };
  // Where a list breaks two rules, the row also fixes which one is reported: a lone "--script"
  // lacks both its value and --headless, and the missing value is what the player is told. Rows
  // with an empty error mark the edge of a rule, such as --headless, refused alone but accepted
  // beside --replay or --exit-after-first-frame.
  const Case cases[] = {
      {{"--fps", "0"}, "--fps takes a whole number from 1 to 1000, not '0'"},
      {{"--fps", "60x"}, "--fps takes a whole number from 1 to 1000, not '60x'"},
      {{"--level", "11"}, "--level takes a level from 1 to 10, not '11'"},
      {{"--car", "0"}, "--car takes a garage position from 1 to 6, not '0'"},
      {{"--laps", "0"}, "--laps takes a number of laps from 1 to 9, not '0'"},
      {{"--laps", "10"}, "--laps takes a number of laps from 1 to 9, not '10'"},
      {{"--seed", "-1"}, "--seed takes a whole number, not '-1'"},
      {{"--script"}, "--script needs a value"},
      {{"--data-dir", ""}, "--data-dir needs a directory"},
      {{"--script", "s.rvs"}, "--script runs only with --headless"},
      {{"--headless"}, "--headless needs --script FILE (or --race-now)"},
      // Only the name: the caller adds the one pointer to --help.
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--replay"}, "--replay needs a value"},
      {{"--replay", "a.rvr", "--race-now"},
       "--replay plays a recording on its own, without --race-now or --script"},
      {{"--headless", "--replay", "a.rvr", "--script", "s.rvs"},
       "--replay plays a recording on its own, without --race-now or --script"},
      {{"--replay", "a.rvr", "--headless"}, ""},
      {{"--race-now", "--sound-file", "race.wav"},
       "--sound-file runs only with --headless (a window plays its sound to the sound device)"},
      {{"--headless", "--script", "s.rvs", "--sound-file", ""}, "--sound-file needs a file name"},
      // A start timed as a player's: headless or drawn, never a race or a script.
      {{"--exit-after-first-frame", "--headless"}, ""},
      {{"--exit-after-first-frame", "--render", "offscreen"}, ""},
      {{"--exit-after-first-frame", "--headless", "--render", "offscreen"},
       "--render runs only with --race-now --headless, or with --exit-after-first-frame or --exit-after-frames"},
      {{"--exit-after-first-frame", "--headless", "--race-now"},
       "--exit-after-first-frame starts the game as a player does, without --race-now, --replay or --script"},
      {{"--exit-after-first-frame", "--headless", "--script", "s.rvs"},
       "--exit-after-first-frame starts the game as a player does, without --race-now, --replay or --script"},
      // Several frames timed as a player's: always drawn.
      {{"--exit-after-frames", "30", "--render", "offscreen"}, ""},
      {{"--exit-after-frames", "0"}, "--exit-after-frames takes a number of frames from 1 to 100000, not '0'"},
      {{"--exit-after-frames", "30", "--headless"},
       "--exit-after-frames starts the game as a player does, drawn, without --headless, --race-now, --replay, "
       "--script or --exit-after-first-frame"},
      {{"--exit-after-frames", "30", "--exit-after-first-frame"},
       "--exit-after-frames starts the game as a player does, drawn, without --headless, --race-now, --replay, "
       "--script or --exit-after-first-frame"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << c.args.front();
  }
}

TEST(CommandLineTest, HelpNamesEveryOptionAndScriptCommand) {
  std::string help = HelpText();
  // The search is for plain text anywhere in the help, so the case and the single space inside
  // entries such as "frames N" matter.
  for (const char* word : {"--headless",   "--script",         "--race-now",  "--data-dir",   "--seed",
                           "--fps",        "--scene",          "--log-file",  "--test-track", "--version",
                           "--laps",
                           "scene NAME",   "frames N",         "click NAME",  "call TYPE",    "key KEY",
                           "hold KEY",     "trigger NAME TAG", "clock set",   "prefs set",    "expect scene",
                           "expect prefs", "expect log",       "print prefs", "autopilot",    "screenshot"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // These carry the placeholder of their value as well, so the help must show what follows the
  // option and not just its name.
  for (const char* word : {"--replay FILE", "replay FILE|last", "--sound-file F", "--exit-after-first-frame",
                           "--exit-after-frames N"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

TEST(CommandLineTest, ShortFormsOfHelpAndVersion) {
  EXPECT_TRUE(ParseCommandLine({"-h"}).options.help);
  EXPECT_TRUE(ParseCommandLine({"-V"}).options.version);
  // Each letter sets its own flag alone, and case counts: -V is the version while -v is unknown.
  EXPECT_FALSE(ParseCommandLine({"-V"}).options.help);
  EXPECT_EQ(ParseCommandLine({"-v"}).error, "unknown option '-v'");
}

// Every environment variable the game's sources read is named in --help and in the README, so a new
// one cannot slip in undocumented.
TEST(CommandLineTest, HelpAndReadmeNameEveryEnvironmentVariableTheGameReads) {
  const char* root = std::getenv("RUSHVALE_SOURCE_DIR");
  // Stops the test here, since a path cannot be built from a null pointer.
  ASSERT_NE(root, nullptr) << "run through ctest, which says where the sources are";
  std::ifstream readmeFile(std::filesystem::path(root) / "README.md");
  const std::string readme((std::istreambuf_iterator<char>(readmeFile)), std::istreambuf_iterator<char>());
  // A file that could not be opened also reads as empty. Stopping now gives one clear failure
  // instead of one for each variable.
  ASSERT_FALSE(readme.empty());
  const std::string help = HelpText();
  // Group 1 is the name, in capitals and underscores, quoted directly inside getenv(...) or
  // Env(...). The \b keeps longer names that merely end in Env from matching. The "re" delimiter
  // is needed because the pattern itself contains )" and would end a plain raw string early.
  const std::regex read(R"re((?:getenv|\bEnv)\("([A-Z_]+)"\))re");
  int found = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::filesystem::path(root) / "src")) {
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") {
      continue;
    }
    std::ifstream in(entry.path());
    const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterator points into the text it searches, so the file's contents are held in a named
    // string that outlives the loop.
    for (std::sregex_iterator m(code.begin(), code.end(), read), end; m != end; ++m) {
      const std::string name = (*m)[1];
      // Counts reads, not different names: a variable read in two places adds two.
      ++found;
      EXPECT_NE(help.find(name), std::string::npos)
          << name << " (read in " << entry.path() << ") is not in --help";
      EXPECT_NE(readme.find(name), std::string::npos)
          << name << " (read in " << entry.path() << ") is not in README.md";
    }
  }
  EXPECT_GT(found, 0) << "no getenv(\"...\") found: the pattern no longer matches the sources";
}

// Saves the four variables that the folder tests set before each test and restores them after it,
// so that no test sees another's environment.
class DataDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"RUSHVALE_DATA_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      // The value is copied because a later setenv may invalidate the pointer from getenv. An
      // unset variable is kept as nullopt, apart from one set to an empty text.
      saved_.push_back({name, v != nullptr ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  // Null removes the variable, which lets a table row say "not set".
  static void Set(const char* name, const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Going down the rows, the source that won before is taken away or spoiled. A flag or
// RUSHVALE_DATA_DIR is used as it stands, while the XDG folder gets "/rushvale" added. A relative
// XDG path is passed over, so "relative/xdg" ends in the folder under HOME.
TEST_F(DataDirectoryTest, FlagThenEnvironmentThenXdgThenHome) {
  struct Case {
    const char* flag;
    const char* rushvale;
    const char* xdg;
    const char* home;
    const char* want;
  };
  const Case cases[] = {
      {"/flag", "/env", "/xdg", "/home/p", "/flag"},
      {"", "/env", "/xdg", "/home/p", "/env"},
      {"", nullptr, "/xdg", "/home/p", "/xdg/rushvale"},
      {"", nullptr, "relative/xdg", "/home/p", "/home/p/.local/share/rushvale"},
      {"", nullptr, nullptr, "/home/p", "/home/p/.local/share/rushvale"},
  };
  for (const Case& c : cases) {
    // All three are set or removed for each row, so nothing carries over from the row before.
    Set("RUSHVALE_DATA_DIR", c.rushvale);
    Set("XDG_DATA_HOME", c.xdg);
    Set("HOME", c.home);
    EXPECT_EQ(ResolveDataDirectory(c.flag), c.want);
  }
}

// A data directory someone chose holds its own settings; the player's default ones follow XDG.
TEST_F(DataDirectoryTest, SettingsLiveInAChosenDataDirectoryElseInTheConfigFolder) {
  struct Case {
    const char* flag;
    const char* rushvale;
    const char* xdgConfig;
    const char* home;
    const char* want;
  };
  const Case cases[] = {
      {"/flag", "/env", "/cfg", "/home/p", "/flag"},
      {"", "/env", "/cfg", "/home/p", "/env"},
      {"", nullptr, "/cfg", "/home/p", "/cfg/rushvale"},
      {"", nullptr, "relative/cfg", "/home/p", "/home/p/.config/rushvale"},
      {"", nullptr, nullptr, "/home/p", "/home/p/.config/rushvale"},
  };
  for (const Case& c : cases) {
    Set("RUSHVALE_DATA_DIR", c.rushvale);
    // Set in each row though no expected path contains it: the folder for data must not decide
    // where settings go.
    Set("XDG_DATA_HOME", "/data");
    Set("XDG_CONFIG_HOME", c.xdgConfig);
    Set("HOME", c.home);
    EXPECT_EQ(ResolveSettingsDirectory(c.flag), c.want) << c.flag << " " << (c.rushvale ? c.rushvale : "-");
  }
}

TEST_F(DataDirectoryTest, EnsureDirectoryCreatesParentsAndRefusesAFile) {
  std::string base = ::testing::TempDir() + "rv_datadir_test";
  // The name is the same on each run, so whatever an interrupted run left is removed first.
  std::filesystem::remove_all(base);
  // Not even the base exists yet, so this call has to make three levels.
  EXPECT_EQ(EnsureDirectory(base + "/a/b"), "");
  EXPECT_TRUE(std::filesystem::is_directory(base + "/a/b"));
  EXPECT_EQ(EnsureDirectory(base + "/a/b"), "") << "an existing directory is fine";
  { std::ofstream(base + "/file") << "x"; }
  // A file in the place of the folder, or of one of its parents, must give a reason.
  EXPECT_NE(EnsureDirectory(base + "/file"), "");
  EXPECT_NE(EnsureDirectory(base + "/file/below"), "");
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace rv::app
