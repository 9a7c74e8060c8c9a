/*
 * Checks that start-up skips the tracks a record on disk lists as already checked, and checks the
 * rest. The fixture works on a scratch copy of the shipped data and points the environment
 * variable at it. Each start builds a new CheckedTracks, so the record file is all that one start
 * passes to the next. Whether a track was checked or skipped shows in its centre line, which stays
 * empty when only the record was used.
 */
#include "content/CheckedTracks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "content/GameScenes.h"
#include "content/TrackLoader.h"

namespace rv::content {
namespace {

/// The shipped data copied where a test may edit it, found through RUSHVALE_GAME_DATA.
class CheckedTracksTest : public ::testing::Test {
 protected:
  // The process id in the folder's name keeps test processes running side by side apart. The
  // shipped data must be found before the variable is changed, or the search would be sent to the
  // copy.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("rv_checked_tracks_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    DataDirectoryResult shipped = FindDataDirectory();
    ASSERT_TRUE(shipped.ok()) << shipped.error;
    std::filesystem::create_directories(dir_);
    std::filesystem::copy(shipped.path, dir_ / "data", std::filesystem::copy_options::recursive);
    const char* before = std::getenv("RUSHVALE_GAME_DATA");
    // Copied into a string because setenv may invalidate the pointer from getenv. The optional
    // tells a variable that was not set from one set to an empty text, so TearDown can restore
    // either.
    saved_ = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("RUSHVALE_GAME_DATA", (dir_ / "data").c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("RUSHVALE_GAME_DATA", saved_->c_str(), 1);
    } else {
      ::unsetenv("RUSHVALE_GAME_DATA");
    }
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path Record() const { return dir_ / "checked-tracks.json"; }

  /// A start-up with the record as a build named `build` finds it; the content it read.
  std::string Start(GameContent& content, const std::string& build = "build-1") {
    // A fresh object for each call, as in a new run of the game. The text returned is the load
    // error, empty on success.
    CheckedTracks checked(Record(), build);
    return LoadGameContent(content, 0, &checked);
  }

  static int LaidOut(const GameContent& content) {
    int n = 0;
    for (const TrackLayout& t : content.tracks) {
      n += t.centreLine.empty() ? 0 : 1;
    }
    return n;
  }

  // Replaces the first match only. The assert leaves this helper and not the calling test, with
  // the file unchanged.
  void Edit(int level, const std::string& from, const std::string& to) {
    const std::filesystem::path file = TrackFile(dir_ / "data", level);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
    // The temporary stream closes at the end of the statement, so the whole text is in the file
    // before the next start reads it.
    std::ofstream(file, std::ios::trunc) << s;
  }

  std::filesystem::path dir_;
  std::optional<std::string> saved_;
};

TEST_F(CheckedTracksTest, ATrackCheckedBeforeGivesItsNameAndWaitsForItsRace) {
  GameContent first;
  ASSERT_EQ(Start(first), "");
  EXPECT_EQ(LaidOut(first), kTrackCount) << "nothing known yet: every track checked and laid out";
  ASSERT_TRUE(std::filesystem::exists(Record()));

  GameContent again;
  ASSERT_EQ(Start(again), "");
  EXPECT_EQ(LaidOut(again), 0);
  ASSERT_EQ(again.tracks.size(), first.tracks.size());
  for (std::size_t i = 0; i < first.tracks.size(); ++i) {
    EXPECT_EQ(again.tracks[i].name, first.tracks[i].name) << "level " << i + 1;
  }

  // Another build checks every file again, whatever this one found.
  GameContent other;
  ASSERT_EQ(Start(other, "build-2"), "");
  EXPECT_EQ(LaidOut(other), kTrackCount);
}

TEST_F(CheckedTracksTest, AnEditedTrackIsCheckedAgainAndABadOneStillStopsTheStart) {
  GameContent first;
  ASSERT_EQ(Start(first), "");
  // A sound edit: that file alone is checked again.
  Edit(3, "\"name\": \"", "\"name\": \"New ");
  GameContent edited;
  ASSERT_EQ(Start(edited), "");
  EXPECT_EQ(LaidOut(edited), 1);
  EXPECT_EQ(edited.tracks[2].name.rfind("New ", 0), 0U) << edited.tracks[2].name;
  EXPECT_FALSE(edited.tracks[2].centreLine.empty());

  // An unsound one is refused at start-up with the file's own error, as without a record.
  Edit(7, "\"difficulty\": ", "\"difficulty\": 99");
  // The edit put 99 in front of the digits already there, so a difficulty of 3 now reads 993.
  GameContent bad;
  const std::string error = Start(bad);
  EXPECT_EQ(error.rfind(TrackFile(dir_ / "data", 7).string() + ": difficulty: ", 0), 0U) << error;
  GameContent plain;
  EXPECT_EQ(LoadGameContent(plain), error);
}

TEST_F(CheckedTracksTest, AnUnreadableRecordOnlyMeansCheckingEverythingAgain) {
  for (const char* text : {"", "not json", "{\"build\": \"build-1\", \"tracks\": 3}",
                           "{\"build\": \"build-1\", \"tracks\": [{\"level\": 1, \"digest\": 5}]}"}) {
    // Each start leaves a good record behind, so it is overwritten for every case. The last two
    // texts carry the right build name, which leaves their malformed track list as the reason to
    // check again.
    std::ofstream(Record(), std::ios::trunc) << text;
    GameContent content;
    ASSERT_EQ(Start(content), "") << text;
    EXPECT_EQ(LaidOut(content), kTrackCount) << text;
  }
  GameContent after;
  ASSERT_EQ(Start(after), "");
  EXPECT_EQ(LaidOut(after), 0) << "the record was written anew";
}

}  // namespace
}  // namespace rv::content
