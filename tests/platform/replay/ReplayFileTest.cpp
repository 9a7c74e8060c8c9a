#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/replay/HostileRecording.h"
#include "platform/replay/ReplayCodec.h"
#include "platform/replay/ReplayFile.h"

namespace rv {
namespace {

bool SameFrame(const ReplayFrame& a, const ReplayFrame& b) {
  const InputFrame& x = a.input;
  const InputFrame& y = b.input;
  bool touches = x.touches.size() == y.touches.size();
  for (std::size_t i = 0; touches && i < x.touches.size(); ++i) {
    touches = x.touches[i].fingerId == y.touches[i].fingerId && x.touches[i].phase == y.touches[i].phase &&
              x.touches[i].position == y.touches[i].position &&
              x.touches[i].deltaPosition == y.touches[i].deltaPosition;
  }
  return std::memcmp(&a.realSeconds, &b.realSeconds, sizeof(double)) == 0 && x.held == y.held &&
         x.down == y.down && x.up == y.up && touches && x.acceleration == y.acceleration &&
         x.mousePosition == y.mousePosition && x.mouseHeld == y.mouseHeld && x.mouseDown == y.mouseDown &&
         x.mouseUp == y.mouseUp && x.scroll == y.scroll && x.axes == y.axes && x.buttons == y.buttons &&
         x.screenWidth == y.screenWidth && x.screenHeight == y.screenHeight && x.withheld == y.withheld &&
         x.focused == y.focused && a.marks == b.marks && a.check == b.check;
}

// A few seconds of play touching every part of a frame: taps, a held key, a finger dragged, the
// tilt, the mouse, the pad, a resize, the input withheld, the focus lost, the driver changing, and frame times both
// whole microseconds (a window's) and not (a headless 1/60 s).
std::vector<ReplayFrame> Play() {
  std::vector<ReplayFrame> frames(400);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ReplayFrame& f = frames[i];
    f.realSeconds = i < 100 ? 1.0 / 60.0 : static_cast<double>(16000 + (i * 37) % 1500) / 1e6;
    f.check = static_cast<std::uint8_t>(i / 3);
    f.marks = i > 300 ? 1 : 0;
    InputFrame& in = f.input;
    in.held[static_cast<std::size_t>(Key::Up)] = i > 20;
    in.down[static_cast<std::size_t>(Key::Up)] = i == 21;
    in.held[static_cast<std::size_t>(Key::Left)] = i % 50 < 10;
    in.down[static_cast<std::size_t>(Key::R)] = i == 77;
    in.up[static_cast<std::size_t>(Key::Count) - 1] = i == 78;
    if (i >= 120 && i < 140) {
      in.touches.push_back({3,
                            {100.0f + static_cast<float>(i), 40.5f},
                            {1.0f, 0.0f},
                            i == 120   ? TouchPhase::Began
                            : i == 139 ? TouchPhase::Ended
                                       : TouchPhase::Moved});
    }
    in.acceleration = {0.01f * static_cast<float>(i % 7), 0.0f, -1.0f};
    in.mousePosition = {static_cast<float>(i / 10), 7.0f};
    in.mouseHeld[0] = i >= 200 && i < 210;
    in.mouseDown[0] = i == 200;
    in.scroll = i == 250 ? -1.5f : 0.0f;
    in.axes[0] = i > 260 ? -0.25f : 0.0f;
    in.buttons[5] = i == 270;
    in.screenWidth = i > 280 ? 720 : 1280;
    in.screenHeight = i > 280 ? 1280 : 720;
    in.withheld = i >= 290 && i < 295;
    in.focused = !(i >= 296 && i < 299);
  }
  return frames;
}

TEST(ReplayCodecTest, FramesComeBackExactlyAndUnchangedOnesCostAlmostNothing) {
  const std::vector<ReplayFrame> frames = Play();
  const std::string bytes = ReplayCodec::Encode(frames);
  std::vector<ReplayFrame> back;
  ASSERT_EQ(ReplayCodec::Decode(bytes, frames.size(), back), "");
  ASSERT_EQ(back.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ASSERT_TRUE(SameFrame(frames[i], back[i])) << "frame " << i;
  }

  // A minute of a driver holding the throttle, nothing else changing: a handful of bytes.
  std::vector<ReplayFrame> still(3600, frames[30]);
  // 80 bytes for 3600 frames is one byte per 45 frames, so even a single "unchanged" byte per
  // frame would be far over the limit. Runs of equal frames have to be folded together.
  EXPECT_LT(ReplayCodec::Encode(still).size(), 80u);
}

TEST(ReplayCodecTest, TooFewFramesOrBytesLeftOverAreRefused) {
  const std::vector<ReplayFrame> frames = Play();
  const std::string bytes = ReplayCodec::Encode(frames);
  std::vector<ReplayFrame> back;
  // The frame count is handed over beside the bytes, so a count one too high must run out of data
  // and fail.
  EXPECT_NE(ReplayCodec::Decode(bytes, frames.size() + 1, back), "");
  EXPECT_NE(ReplayCodec::Decode(bytes.substr(0, bytes.size() / 2), frames.size(), back), "");
  EXPECT_NE(ReplayCodec::Decode(bytes + '\x01', frames.size(), back), "");
}

// A few bytes can ask for millions of frames (a run of unchanged frames is one number). Whatever a file
// asks for, refusing it takes well under a second and far less memory than a game has.
TEST(ReplayFileHostileTest, AFileAskingForMillionsOfFramesIsRefusedCheaply) {
  const std::vector<std::pair<std::string, std::string>> recording = {{"version", "0+unknown"}, {"level", "1"}};
  const std::vector<std::pair<std::string, std::string>> ghost = {
      {"kind", "ghost"}, {"level", "1"}, {"car", "1"}, {"lapSeconds", "0x1.4p+4"}, {"samples", ""}};
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"a recording of 2^26 frames in one run", testing::HandMadeRecording(recording, 1U << 26, testing::OneRun(1U << 26))},
      {"a ghost of 2^26 frames in one run", testing::HandMadeRecording(ghost, 1U << 26, testing::OneRun(1U << 26))},
      {"a recording of 2^40 frames", testing::HandMadeRecording(recording, 1ULL << 40, testing::OneRun(1ULL << 40))},
      {"2^26 frames claimed, none there", testing::HandMadeRecording(recording, 1U << 26, "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.bytes.size(), 4096u);
    const testing::ChildCost cost = testing::CostInChild([&] {
      ReplayFile out;
      return ReplayFile::Decode(c.bytes, out);
    });
    EXPECT_TRUE(cost.refused) << cost.how;
    EXPECT_LT(cost.seconds, 1.0);
    EXPECT_LT(cost.peakMegabytes, 100);
  }
}

// The fields settle whether a file is to be played at all (another build's recording is not), and a
// ghost holds no frames: neither costs a decoded frame.
TEST(ReplayFileHostileTest, FramesAreNotDecodedForAFileRefusedOnItsFieldsOrForAGhost) {
  const std::string bytes = testing::HandMadeRecording({{"version", "9.9.9+another"}},
                                                       ReplayFile::kMaxFrames, testing::OneRun(ReplayFile::kMaxFrames));
  bool vetted = false;
  ReplayReadOptions anotherBuild;
  anotherBuild.vet = [&](const ReplayFile& fields) {
    vetted = true;
    EXPECT_TRUE(fields.frames.empty());
    return fields.Field("version") == "9.9.9+another" ? std::string("another build") : std::string();
  };
  ReplayReadOptions ghost;
  ghost.frames = false;
  for (const ReplayReadOptions* options : {&anotherBuild, &ghost}) {
    const testing::ChildCost cost = testing::CostInChild([&] {
      ReplayFile out;
      return ReplayFile::Decode(bytes, out, *options);
    });
    EXPECT_TRUE(cost.refused) << cost.how;
    // Frames decoded would have cost about 80 MB.
    EXPECT_LT(cost.peakMegabytes, 20);
  }
  ReplayFile out;
  EXPECT_EQ(ReplayFile::Decode(bytes, out, anotherBuild), "another build");
  EXPECT_TRUE(vetted);
  // Past the bound, refused without a look at the fields.
  vetted = false;
  const std::string longer = testing::HandMadeRecording({{"version", "9.9.9+another"}}, ReplayFile::kMaxFrames + 1,
                                                        testing::OneRun(ReplayFile::kMaxFrames + 1));
  EXPECT_EQ(ReplayFile::Decode(longer, out, anotherBuild), "damaged frames");
  EXPECT_FALSE(vetted);
}

class ReplayFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two runs at the same time out of each other's folder; the removal below
    // clears what an earlier run with the same id left.
    dir_ = (std::filesystem::temp_directory_path() / ("rv-replay-file-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    file_.SetField("version", "1.2.3+abc");
    // The length is given because a plain literal would end at the zero byte: 6 + 1 + 4 = 11
    // characters, not 6.
    file_.SetField("chance", std::string("binary\0safe", 11));
    file_.frames = Play();
    file_.blockChecks = {1, 0xFFFFFFFFU, 77};
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string dir_;
  ReplayFile file_;
};

TEST_F(ReplayFileTest, AWrittenRecordingReadsBackWhole) {
  const std::string path = dir_ + "/a.rvr";
  ASSERT_EQ(file_.Write(path), "");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  ReplayFile back;
  ASSERT_EQ(ReplayFile::Read(path, back), "");
  EXPECT_EQ(back.fields, file_.fields);
  EXPECT_EQ(back.blockChecks, file_.blockChecks);
  ASSERT_EQ(back.frames.size(), file_.frames.size());
  // Frame 123 lies inside the drag, so this comparison covers a touch as well.
  EXPECT_TRUE(SameFrame(back.frames[123], file_.frames[123]));
  EXPECT_EQ(back.Field("chance").size(), 11u);
}

TEST_F(ReplayFileTest, EveryDamagedOrCutFileIsRefusedAndLeavesTheTargetUntouched) {
  const std::string bytes = file_.Encode();
  ReplayFile out;
  out.SetField("kept", "yes");
  // Any one byte changed anywhere, or the end cut off, is caught.
  for (std::size_t i = 0; i < bytes.size(); i += 7) {
    std::string bad = bytes;
    // Flipping one bit guarantees that the byte differs from the original, whatever it was.
    bad[i] = static_cast<char>(bad[i] ^ 0x20);
    ASSERT_NE(ReplayFile::Decode(bad, out), "") << "byte " << i;
  }
  EXPECT_NE(ReplayFile::Decode(bytes.substr(0, bytes.size() - 1), out), "");
  EXPECT_NE(ReplayFile::Decode("", out), "");
  // The field set before the failed decodes is still there, so a refusal must not clear or half
  // fill its output.
  EXPECT_EQ(out.Field("kept"), "yes");
  EXPECT_NE(ReplayFile::Read(dir_ + "/missing.rvr", out), "");
  EXPECT_NE(ReplayFile::Read(dir_, out), "");
}

TEST_F(ReplayFileTest, OnlyTheNewestRecordingsAreKeptAndTheOneJustWrittenAlways) {
  // Written in this order, an hour apart; the names do not say it (a calendar set back, a second
  // race in the same second).
  const char* names[] = {"20260102-090000-level1.rvr", "20260101-100001-level2-2.rvr",
                         "20260101-100001-level2.rvr", "20250101-000000-level3.rvr"};
  // Times are set explicitly, 10, 9, 8 and 7 hours ago, since files created in quick succession
  // might not be told apart.
  auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(10);
  for (const char* name : names) {
    std::ofstream(dir_ + "/" + name) << "x";
    std::filesystem::last_write_time(dir_ + "/" + name, when);
    when += std::chrono::hours(1);
  }
  for (const char* name : {"ghost-level1.rvg", "notes.txt"}) {
    std::ofstream(dir_ + "/" + name) << "x";
  }
  // The spared file takes one of the two places although it is the oldest. The other goes to
  // names[3], newest by time but last by name, so names[1] and names[2] are the two removed.
  EXPECT_EQ(ReplayFile::KeepNewest(dir_, ".rvr", 2, dir_ + "/" + names[0]), 2);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + names[0]));  // spared
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + names[1]));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + names[2]));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + names[3]));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/ghost-level1.rvg"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/notes.txt"));
}

}  // namespace
}  // namespace rv
