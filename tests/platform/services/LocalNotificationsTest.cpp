/*
 * Checks that scheduled notifications are kept in a JSON file, delivered once and survive
 * restarts, damaged input and extreme ids. The current time is passed to DeliverDue as an
 * argument, so a test steps over days without waiting for the clock. A restart is played by
 * building a second LocalNotifications on the same path, which sees only what the first one saved.
 * The base fixture gives a test its own directory and keeps the desktop out of it. A derived
 * fixture puts a fake notify-send first in PATH and reads back the arguments it was started with.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/LocalNotifications.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Seconds are fixed at zero, so At(2026, 3, 2, 10) is exactly 10:00:00 and can be used to test the
// very moment a notification falls due.
LocalDateTime At(int year, int month, int day, int hour, int minute = 0) {
  return LocalDateTime{year, month, day, hour, minute, 0};
}

// Its id has to stay equal to the "channel_id" literals passed to Schedule and written into the
// JSON of the id range test, or those calls would name an unknown channel.
const NotificationChannel kChannel{"channel_id", "Default Channel", "Generic notifications",
                                   NotificationImportance::Default};

class LocalNotificationsTest : public ::testing::Test {
 protected:
  // Only names the directory and clears leftovers; it does not create it.
  // WithoutAFileItWorksInMemory relies on that, and tests that put files there themselves create
  // it first.
  void SetUp() override {
    Log::SetStderr(false);
    // The process id keeps test processes running at the same time apart, and the test name keeps
    // tests within one process apart.
    dir = fs::temp_directory_path() / ("rv_notifications_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    path = (dir / "notifications.json").string();
  }
  void TearDown() override {
    fs::remove_all(dir);
    Log::SetStderr(true);
  }

  /// A fresh service on the file, as a new run of the game would make it.
  void NewRun(LocalNotifications& service) {
    // Comes before any delivery, so that tests using this helper do not start a real notify-send.
    // The Open below must also succeed when there is no file yet, as on the first run of most
    // tests here.
    service.SetDesktopNotifications(false);
    EXPECT_TRUE(service.Open(path));
  }

  void WriteFile(const std::string& text) {
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // service opens the file. Inserting a std::string writes its full length, zero bytes included.
    std::ofstream(path) << text;
  }

  /// The files unreadable notification files were set aside as, sorted.
  std::vector<std::string> SetAside() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code the iterator becomes an empty range when the directory does not exist,
    // instead of throwing. The corrupt file test needs this, as it first asks before anything was
    // written.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      const std::string name = entry.path().string();
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      if (name.rfind(path + ".corrupt-", 0) == 0) {
        names.push_back(name);
      }
    }
    // Directory order is unspecified, and std::set_difference in the corrupt file test needs
    // sorted input.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
  std::string path;
};

TEST_F(LocalNotificationsTest, DeliversWhenItsTimeComesInTheSameRun) {
  LocalNotifications service;
  NewRun(service);
  service.RegisterChannel(kChannel);
  std::vector<std::string> told;
  service.Delivered().Subscribe([&](const ScheduledNotification& n) { told.push_back(n.title); });
  LogCapture log;

  int id = service.Schedule("channel_id", "Rushvale", "Come back", At(2026, 3, 2, 10));
  EXPECT_GT(id, 0);
  // A minute early delivers nothing and keeps the notification pending; the call at exactly 10:00
  // below delivers it, so the due time itself counts as due.
  EXPECT_TRUE(service.DeliverDue(At(2026, 3, 2, 9, 59)).empty());
  EXPECT_EQ(service.Pending().size(), 1u);

  auto delivered = service.DeliverDue(At(2026, 3, 2, 10));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].id, id);
  EXPECT_EQ(told, std::vector<std::string>{"Rushvale"});
  EXPECT_TRUE(log.Contains(LogLevel::Log, "LocalNotifications: delivered \"Rushvale\": Come back"));
  // Once only.
  EXPECT_TRUE(service.Pending().empty());
  EXPECT_TRUE(service.DeliverDue(At(2026, 3, 5, 0)).empty());
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(LocalNotificationsTest, ScheduledInOneRunDeliveredInALaterOneAndOnlyOnce) {
  int id = 0;
  {
    // The block ends this service before the next one opens the file. No save is called for, so
    // scheduling and registering must have stored their changes by then.
    LocalNotifications first;
    NewRun(first);
    first.RegisterChannel(kChannel);
    id = first.Schedule("channel_id", "Rushvale", "Come back ,New Challange Waits !", At(2026, 3, 2, 10));
    first.Schedule("channel_id", "Later", "not yet", At(2026, 3, 9, 10));
  }
  {
    LocalNotifications second;
    NewRun(second);
    ASSERT_NE(second.FindChannel("channel_id"), nullptr);
    EXPECT_EQ(*second.FindChannel("channel_id"), kChannel);
    ASSERT_EQ(second.Pending().size(), 2u);
    EXPECT_EQ(second.Pending()[0],
              (ScheduledNotification{id, "channel_id", "Rushvale", "Come back ,New Challange Waits !",
                                     At(2026, 3, 2, 10)}));
    // 22 hours after the first one fell due: lateness does not lose it, while the one for 9 March
    // stays pending.
    auto delivered = second.DeliverDue(At(2026, 3, 3, 8));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].title, "Rushvale");
    // A new notification never takes an id that was handed out before.
    EXPECT_GT(second.Schedule("channel_id", "New", "x", At(2026, 4, 1, 0)), second.Pending()[0].id);
  }
  // Finding just "Later" and "New" shows that the delivery in the second run was saved too;
  // otherwise "Rushvale" would come back here.
  LocalNotifications third;
  NewRun(third);
  ASSERT_EQ(third.Pending().size(), 2u);
  EXPECT_EQ(third.Pending()[0].title, "Later");
  EXPECT_EQ(third.Pending()[1].title, "New");
}

TEST_F(LocalNotificationsTest, DeliversEarliestFirst) {
  LocalNotifications service;
  NewRun(service);
  service.RegisterChannel(kChannel);
  // "a" is scheduled second but due an hour earlier, so it must come first. "b" and "c" are due at
  // the same time, and the order of scheduling decides between them.
  service.Schedule("channel_id", "b", "", At(2026, 3, 2, 12));
  service.Schedule("channel_id", "a", "", At(2026, 3, 2, 11));
  service.Schedule("channel_id", "c", "", At(2026, 3, 2, 12));
  auto delivered = service.DeliverDue(At(2026, 3, 3, 0));
  ASSERT_EQ(delivered.size(), 3u);
  EXPECT_EQ(delivered[0].title, "a");
  EXPECT_EQ(delivered[1].title, "b");
  EXPECT_EQ(delivered[2].title, "c");
}

TEST_F(LocalNotificationsTest, UnknownChannelIsDroppedAndLogged) {
  LocalNotifications service;
  NewRun(service);
  LogCapture log;
  // 0 is the answer for a notification that was not taken; ids of accepted ones are positive.
  EXPECT_EQ(service.Schedule("nope", "t", "x", At(2026, 1, 1, 0)), 0);
  EXPECT_TRUE(service.Pending().empty());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(LocalNotificationsTest, RegisteringAgainUpdatesTheChannel) {
  LocalNotifications service;
  NewRun(service);
  service.RegisterChannel(kChannel);
  service.RegisterChannel(kChannel);
  // Registering counts calls, not channels: three calls with one id give a count of 3 but a single
  // channel, holding the values of the last call.
  NotificationChannel louder = kChannel;
  louder.importance = NotificationImportance::High;
  service.RegisterChannel(louder);
  EXPECT_EQ(service.RegistrationCount(), 3);
  ASSERT_EQ(service.Channels().size(), 1u);
  EXPECT_EQ(service.Channels()[0].importance, NotificationImportance::High);
}

TEST_F(LocalNotificationsTest, CancelOneAndAllLastAcrossRuns) {
  {
    LocalNotifications service;
    NewRun(service);
    service.RegisterChannel(kChannel);
    int a = service.Schedule("channel_id", "a", "", At(2026, 3, 2, 12));
    service.Schedule("channel_id", "b", "", At(2026, 3, 2, 12));
    EXPECT_TRUE(service.Cancel(a));
    // The id is no longer pending after the first cancel, so a repeat reports false just as an
    // unknown id does.
    EXPECT_FALSE(service.Cancel(a));
    EXPECT_FALSE(service.Cancel(999));
  }
  LocalNotifications service;
  NewRun(service);
  ASSERT_EQ(service.Pending().size(), 1u);
  EXPECT_EQ(service.Pending()[0].title, "b");
  // This service is still alive when the next one opens the file, so the cancellation has to be
  // written during the call and not on destruction.
  service.CancelAll();
  LocalNotifications after;
  NewRun(after);
  EXPECT_TRUE(after.Pending().empty());
  EXPECT_TRUE(after.DeliverDue(At(2030, 1, 1, 0)).empty());
}

TEST_F(LocalNotificationsTest, CorruptFileWarnsStartsEmptyAndIsSetAside) {
  // The cases fail at different depths: broken syntax, an array where an object belongs,
  // unsupported versions, a number as a channel id, a date that does not exist (30 February), an
  // unknown importance, and raw bytes. The last one is built with an explicit length of 3, since a
  // plain literal would end at its first zero byte.
  const std::vector<std::string> corrupt = {
      "{not json",
      "[]",
      R"({"version": 7, "channels": [], "pending": []})",
      // Found by the fuzzer: a version no int can hold was converted to one regardless.
      R"({"version": 1e24, "channels": [], "pending": []})",
      R"({"version": 1, "channels": [{"id": 3}], "pending": []})",
      R"({"version": 1, "channels": [], "pending": [{"id": 1, "channel": "c", "title": "t", "text": "x",
          "fireTime": "2026-02-30T10:00:00"}]})",
      R"({"version": 1, "channels": [{"id": "c", "name": "n", "description": "d", "importance": "loud"}],
          "pending": []})",
      std::string("\0\0\xff", 3),
  };
  for (const auto& text : corrupt) {
    // Taken before the bad file is written, because files set aside in earlier rounds stay in the
    // directory: the list grows by one a round, and only the difference belongs to this one.
    const std::vector<std::string> asideBefore = SetAside();
    WriteFile(text);
    LocalNotifications service;
    service.SetDesktopNotifications(false);
    LogCapture log;
    EXPECT_FALSE(service.Open(path)) << text;
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << text;
    EXPECT_TRUE(service.Pending().empty());
    EXPECT_TRUE(service.Channels().empty());
    // Each bad file under a name of its own, so an earlier one is never replaced.
    std::vector<std::string> added;
    const std::vector<std::string> aside = SetAside();
    std::set_difference(aside.begin(), aside.end(), asideBefore.begin(), asideBefore.end(),
                        std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u) << text;
    ASSERT_EQ(aside.size(), asideBefore.size() + 1) << text;
    // Binary mode and a comparison of the whole content show that the damaged bytes were kept
    // unaltered.
    std::ifstream kept(added[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
    // It goes on working, and its next save makes a good file.
    service.RegisterChannel(kChannel);
    EXPECT_GT(service.Schedule("channel_id", "t", "x", At(2026, 1, 1, 0)), 0);
    LocalNotifications next;
    NewRun(next);
    EXPECT_EQ(next.Pending().size(), 1u) << text;
    fs::remove(path);
  }
}

TEST_F(LocalNotificationsTest, TextThatIsNotUtf8IsSavedWithoutThrowing) {
  {
    LocalNotifications service;
    NewRun(service);
    service.RegisterChannel(kChannel);
    // The bytes 0xFF and 0xFE occur in no valid UTF-8 text. Only the part of the title before them
    // is compared after reading back, so the test does not fix what becomes of the bad bytes.
    EXPECT_GT(service.Schedule("channel_id", "bad \xff\xfe title", "x", At(2026, 1, 1, 0)), 0);
  }
  LocalNotifications next;
  NewRun(next);
  ASSERT_EQ(next.Pending().size(), 1u);
  EXPECT_EQ(next.Pending()[0].title.rfind("bad ", 0), 0u);
}

TEST_F(LocalNotificationsTest, IdsAtTheTopOfTheIntRangeNeitherWrapNorRepeat) {
  struct Case {
    const char* name;
    std::string file;
    int firstId;
  };
  const std::string pendingAtMax =
      R"("pending": [{"id": 2147483647, "channel": "channel_id", "title": "t", "text": "x",
                      "fireTime": "2030-01-01T00:00:00"}])";
  const std::string channels =
      R"("channels": [{"id": "channel_id", "name": "n", "description": "d", "importance": "default"}])";
  // In the first case nextId is 5, yet the expected id is 1: the pending INT_MAX puts the counter
  // at the top, that id is taken, and numbering begins again at 1. In the second INT_MAX is free
  // and is handed out. In the third 99999999999 is brought down to INT_MAX. The second id
  // scheduled must then be positive and different.
  const Case cases[] = {
      // max id + 1 stays at the top, and the id still pending there is not handed out again.
      {"a pending id INT_MAX", R"({"version": 1, "nextId": 5, )" + channels + ", " + pendingAtMax + "}", 1},
      {"nextId INT_MAX", R"({"version": 1, "nextId": 2147483647, )" + channels + R"(, "pending": []})",
       2147483647},
      {"nextId beyond the int range",
       R"({"version": 1, "nextId": 99999999999, )" + channels + R"(, "pending": []})", 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.file);
    LocalNotifications service;
    NewRun(service);
    const int first = service.Schedule("channel_id", "a", "x", At(2031, 1, 1, 0));
    const int second = service.Schedule("channel_id", "b", "x", At(2031, 1, 1, 0));
    EXPECT_EQ(first, c.firstId);
    EXPECT_GT(second, 0);
    std::vector<int> ids;
    for (const auto& n : service.Pending()) {
      ids.push_back(n.id);
    }
    std::sort(ids.begin(), ids.end());
    // Equal ids are neighbours once sorted, so finding no equal pair proves them all distinct, the
    // one loaded from the file included.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an id is used twice";
    // And what was saved reads back.
    LocalNotifications next;
    NewRun(next);
    EXPECT_EQ(next.Pending().size(), service.Pending().size());
  }
}

TEST_F(LocalNotificationsTest, LinkAtTheTemporaryNameIsRefusedAndItsTargetUntouched) {
  fs::create_directories(dir);
  // The temporary this process writes through: its own, named by the process id.
  const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
  const std::string target = (dir / "elsewhere.txt").string();
  std::ofstream(target) << "someone else's file";
  fs::create_symlink(target, temporary);
  LocalNotifications service;
  NewRun(service);
  LogCapture log;
  // Registering a channel triggers a save, which meets the link. The save must give up with one
  // warning, leaving the link in place and no notification file, while the channel stays in
  // memory.
  service.RegisterChannel(kChannel);
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's file");
  EXPECT_TRUE(fs::is_symlink(temporary));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(std::any_of(log.Lines().begin(), log.Lines().end(), [](const LogLine& line) {
    return line.text.find("symbolic link") != std::string::npos;
  }));
  // A temporary a crash of an earlier process with this id left behind is no link: it is replaced and the save goes through.
  fs::remove(temporary);
  std::ofstream(temporary) << "half a file";
  // This save writes the whole state, so two channels read back: the new one and the one whose
  // save was refused above.
  service.RegisterChannel({"other", "Other", "Other notifications", NotificationImportance::Low});
  LocalNotifications next;
  NewRun(next);
  EXPECT_EQ(next.Channels().size(), 2u);
  EXPECT_FALSE(fs::exists(temporary));
}

// Open is not called, so the service has no path to save to, and the directory must still be
// absent at the end.
TEST_F(LocalNotificationsTest, WithoutAFileItWorksInMemory) {
  LocalNotifications service;
  service.SetDesktopNotifications(false);
  service.RegisterChannel(kChannel);
  service.Schedule("channel_id", "t", "x", At(2026, 1, 1, 0));
  EXPECT_EQ(service.DeliverDue(At(2026, 1, 1, 0)).size(), 1u);
  EXPECT_FALSE(fs::exists(dir));
}

}  // namespace
}  // namespace rv

namespace rv {
namespace {

/// Swaps PATH for a folder holding a stand-in `notify-send` that writes its arguments, one a line.
class DesktopNotificationTest : public LocalNotificationsTest {
 protected:
  // The base SetUp runs first because it chooses and clears the directory used here.
  void SetUp() override {
    LocalNotificationsTest::SetUp();
    fs::create_directories(dir / "bin");
    out = (dir / "args.txt").string();
    std::ofstream script(dir / "bin" / "notify-send");
    // The script writes to a temporary name and then renames it, so the output file appears only
    // when complete and a reader polling for it cannot see half of it. The quoted "$@" keeps an
    // argument with spaces on one line.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << out << ".tmp\"\nmv \""
           << out << ".tmp\" \"" << out << "\"\n";
    // Closed before use: the text must be flushed, and Linux refuses to execute a file that is
    // still open for writing.
    script.close();
    fs::permissions(dir / "bin" / "notify-send", fs::perms::owner_all);
    const char* searchPath = std::getenv("PATH");
    // Copied into a string because setenv may invalidate the pointer; a null one, when PATH is
    // unset, cannot initialise a string.
    savedPath = searchPath != nullptr ? searchPath : "";
    // Put in front rather than in place of the old value: the fake is found first, and the script
    // can still find mv.
    setenv("PATH", ((dir / "bin").string() + ":" + savedPath).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    LocalNotificationsTest::TearDown();
  }

  std::vector<std::string> WaitForArguments() {
    // Polls every 10 ms, for about 3 seconds at most (300 rounds). If nothing was started the
    // result is empty, and the caller's comparison fails instead of hanging.
    for (int i = 0; i < 300 && !fs::exists(out); ++i) {
      usleep(10000);
    }
    std::vector<std::string> lines;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }

  std::string out;
  std::string savedPath;
};

TEST_F(DesktopNotificationTest, ShownThroughAnArgumentVectorNeverAShell) {
  LocalNotifications service;
  service.RegisterChannel(kChannel);
  // A shell would run the substitution and create the file "pwned"; passed as a plain argument,
  // the title arrives letter for letter. The "--" expected before it ends the options, so that a
  // text starting with "-u" is not read as one.
  const std::string title = "$(touch " + (dir / "pwned").string() + "); echo hi";
  service.Schedule("channel_id", title, "-u critical `id`", At(2026, 1, 1, 0));
  ASSERT_EQ(service.DeliverDue(At(2026, 1, 1, 0)).size(), 1u);
  EXPECT_EQ(WaitForArguments(),
            (std::vector<std::string>{"--app-name=Rushvale", "--", title, "-u critical `id`"}));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(DesktopNotificationTest, NoDaemonNoDesktopAndNoComplaint) {
  // The folder does not exist, so notify-send cannot be found at all. Delivery must still succeed
  // without a warning or an error; TearDown puts PATH back.
  setenv("PATH", (dir / "empty").c_str(), 1);
  LocalNotifications service;
  service.RegisterChannel(kChannel);
  service.Schedule("channel_id", "t", "x", At(2026, 1, 1, 0));
  LogCapture log;
  EXPECT_EQ(service.DeliverDue(At(2026, 1, 1, 0)).size(), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(DesktopNotificationTest, TurnedOffNothingIsStarted) {
  LocalNotifications service;
  service.SetDesktopNotifications(false);
  service.RegisterChannel(kChannel);
  service.Schedule("channel_id", "t", "x", At(2026, 1, 1, 0));
  EXPECT_EQ(service.DeliverDue(At(2026, 1, 1, 0)).size(), 1u);
  // Gives a wrongly started script 200 ms to leave its output; checked at once, the file could be
  // missing merely because the script had not finished.
  usleep(200000);
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace rv
