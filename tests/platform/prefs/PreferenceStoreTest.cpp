#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
using Type = PreferenceStore::Entry::Type;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "rv-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void RawSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

std::string LocalStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return buffer;
}

// LogCapture::Contains compares whole lines; these checks only need a path to be named.
int ErrorsMentioning(const LogCapture& log, const std::string& text) {
  int n = 0;
  for (const LogLine& line : log.Lines()) {
    if (line.level == LogLevel::Error && line.text.find(text) != std::string::npos) {
      ++n;
    }
  }
  return n;
}

// The local time in "<file>.corrupt-YYYYmmdd-HHMMSS", or "" when `name` is not such a name (its log
// "...-wal" is not).
std::string MovedAsideStamp(const std::string& file, const std::string& name) {
  const std::string prefix = file + ".corrupt-";
  if (name.size() != prefix.size() + 15 || name.compare(0, prefix.size(), prefix) != 0) {
    return "";
  }
  std::string stamp = name.substr(prefix.size());
  for (size_t n = 0; n < stamp.size(); ++n) {
    bool ok = n == 8 ? stamp[n] == '-' : std::isdigit(static_cast<unsigned char>(stamp[n])) != 0;
    if (!ok) {
      return "";
    }
  }
  return stamp;
}

bool DirHoldsMovedAsideFile(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The game waits up to about a second at start-up and 2.5 s at close for a file another process holds;
// these tests wait a few milliseconds on the same path.
const PreferenceStore::RetryPauses kQuickPauses{5, {1, 2, 4}, {1, 2, 4, 8, 16, 32, 64}};

class PreferenceStoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.Path().empty()) << "mkdtemp failed"; }
  std::string Db() const { return dir_.Path() + "/prefs.db"; }

  TempDir dir_;
};

TEST(PreferenceStoreTest, ReadsGiveTheValueElseTheReadersDefault) {
  PreferenceStore store("");
  // Absent: the type's zero without a default, the reader's default with one.
  EXPECT_EQ(store.GetInt("Coins"), 0);
  EXPECT_EQ(store.GetInt("Coins", -1), -1);
  EXPECT_EQ(store.GetFloat("CarColor_R"), 0.0f);
  EXPECT_EQ(store.GetFloat("CarColor_R", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("DailyBonus"), "");
  EXPECT_EQ(store.GetString("DailyBonus", "none"), "none");
  EXPECT_FALSE(store.HasKey("Coins"));

  // Present: the value, whatever default the reader passes.
  store.SetInt("Coins", -300);
  store.SetFloat("CarColor_R", 0.5f);
  store.SetString("DailyBonus", "3/14/2023 3:50:00 PM");
  EXPECT_EQ(store.GetInt("Coins"), -300);
  EXPECT_EQ(store.GetInt("Coins", -1), -300);
  EXPECT_EQ(store.GetFloat("CarColor_R"), 0.5f);
  EXPECT_EQ(store.GetFloat("CarColor_R", -1.0f), 0.5f);
  EXPECT_EQ(store.GetString("DailyBonus"), "3/14/2023 3:50:00 PM");
  EXPECT_EQ(store.GetString("DailyBonus", "none"), "3/14/2023 3:50:00 PM");
}

TEST(PreferenceStoreTest, ReadOfAnotherTypeGivesTheReadersDefault) {
  PreferenceStore store("");
  store.SetInt("i", 7);
  store.SetFloat("f", 2.5f);
  store.SetString("s", "text");

  EXPECT_EQ(store.GetInt("i", 1), 7);
  EXPECT_EQ(store.GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("i", "d"), "d");

  EXPECT_EQ(store.GetFloat("f", -1.0f), 2.5f);
  EXPECT_EQ(store.GetInt("f", -1), -1);
  EXPECT_EQ(store.GetString("f"), "");

  EXPECT_EQ(store.GetString("s"), "text");
  EXPECT_EQ(store.GetInt("s"), 0);
  EXPECT_EQ(store.GetFloat("s", 9.0f), 9.0f);

  // A write of another type replaces the value rather than adding a second one.
  store.SetString("i", "now text");
  EXPECT_EQ(store.GetInt("i", -1), -1);
  EXPECT_EQ(store.GetString("i"), "now text");
  EXPECT_EQ(store.Entries().size(), 3u);
}

TEST(PreferenceStoreTest, PresenceDeleteAndEntries) {
  PreferenceStore store("");
  store.SetInt("car2", 0);
  store.SetInt("Car2", 5);
  store.SetFloat("a", 1.0f);
  store.SetString("", "empty key");

  EXPECT_TRUE(store.HasKey("car2"));  // Present although it holds 0.
  EXPECT_EQ(store.GetInt("Car2"), 5);
  EXPECT_EQ(store.GetInt("car2", -1), 0);
  EXPECT_FALSE(store.HasKey("CAR2"));
  EXPECT_EQ(store.GetString(""), "empty key");

  std::vector<std::string> keys;
  for (const auto& e : store.Entries()) {
    keys.push_back(e.key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"", "Car2", "a", "car2"}));

  store.DeleteKey("car2");
  store.DeleteKey("never there");
  EXPECT_FALSE(store.HasKey("car2"));
  EXPECT_EQ(store.GetInt("Car2"), 5);
  store.DeleteAll();
  EXPECT_TRUE(store.Entries().empty());

  // Memory-only by request is not a failure.
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_FALSE(store.LastWriteFailed());
  EXPECT_EQ(store.Path(), "");
}

TEST_F(PreferenceStoreFileTest, EveryValueSurvivesReopenWithoutSave) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<PreferenceStore::Entry> written;
  {
    LogCapture log;
    PreferenceStore store(Db());
    ASSERT_TRUE(store.IsPersistent());
    store.SetInt("max", std::numeric_limits<int>::max());
    store.SetInt("min", std::numeric_limits<int>::min());
    store.SetInt("zero", 0);
    store.SetFloat("timer", 83000.0f);
    store.SetFloat("tenth", 0.1f);
    store.SetFloat("minusOne", -1.0f);
    store.SetFloat("negZero", 0.0f);
    store.SetFloat("negZero", -0.0f);
    store.SetFloat("inf", -inf);
    store.SetFloat("nan", nan);
    store.SetString("DailyBonus", "3/14/2023 3:50:00 PM");
    store.SetString("emptyString", "");
    store.SetString("utf8", "Zo\xc3\xab's \xe2\x82\xac");
    store.SetString(std::string("nul\0key", 7), std::string("a\0b", 3));
    store.SetInt("retyped", 4);
    store.SetFloat("retyped", 4.5f);
    store.SetInt("deleted", 1);
    store.DeleteKey("deleted");
    EXPECT_FALSE(store.LastWriteFailed());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    written = store.Entries();
  }
  LogCapture log;
  PreferenceStore reopened(Db());
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  std::vector<PreferenceStore::Entry> read = reopened.Entries();
  ASSERT_EQ(read.size(), written.size());
  for (size_t n = 0; n < read.size(); ++n) {
    SCOPED_TRACE(read[n].key);
    EXPECT_EQ(read[n].key, written[n].key);
    EXPECT_EQ(read[n].type, written[n].type);
    EXPECT_EQ(read[n].i, written[n].i);
    EXPECT_EQ(read[n].s, written[n].s);
    if (std::isnan(written[n].f)) {
      EXPECT_TRUE(std::isnan(read[n].f));
    } else {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(read[n].f), std::bit_cast<std::uint32_t>(written[n].f));
    }
  }
  EXPECT_EQ(reopened.GetFloat("retyped"), 4.5f);
  EXPECT_EQ(reopened.GetInt("retyped", -1), -1);
  EXPECT_FALSE(reopened.HasKey("deleted"));
  EXPECT_EQ(reopened.GetString(std::string("nul\0key", 7)), std::string("a\0b", 3));
}

TEST_F(PreferenceStoreFileTest, DeleteAllSurvivesReopen) {
  {
    PreferenceStore store(Db());
    store.SetInt("Coins", 300);
    store.SetInt("policy", 1);
    store.DeleteAll();
    store.SetInt("sounds", 1);
  }
  PreferenceStore reopened(Db());
  ASSERT_EQ(reopened.Entries().size(), 1u);
  EXPECT_EQ(reopened.GetInt("sounds"), 1);
}

TEST_F(PreferenceStoreFileTest, WriteSurvivesKillRightAfterItReturns) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    close(pipeFds[0]);
    PreferenceStore store(Db());
    store.SetInt("Coins", 100);
    // A scene change: the log is folded in and starts over, and the writes after it must count too.
    store.Checkpoint();
    store.SetInt("Coins", 700);
    store.SetFloat("DefaultCar_Color_G", 0.25f);
    store.SetString("DailyBonus", "1/2/2024 11:05:09 AM");
    char verdict = store.IsPersistent() && !store.LastWriteFailed() ? 'y' : 'n';
    // The writes have returned; from here on the store stays open until the parent kills us.
    if (write(pipeFds[1], &verdict, 1) != 1) {
      _exit(1);
    }
    for (;;) {
      pause();
    }
  }
  close(pipeFds[1]);
  char verdict = 0;
  ssize_t got = read(pipeFds[0], &verdict, 1);
  close(pipeFds[0]);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(got, 1) << "the child died before its writes returned";
  ASSERT_EQ(verdict, 'y') << "the child's writes failed";
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
  // Nothing folded the log into the database: the values live only in the write-ahead log.
  EXPECT_GT(fs::file_size(Db() + "-wal"), 0u);

  LogCapture log;
  PreferenceStore reopened(Db());
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(reopened.GetInt("Coins"), 700);
  EXPECT_EQ(reopened.GetFloat("DefaultCar_Color_G"), 0.25f);
  EXPECT_EQ(reopened.GetString("DailyBonus"), "1/2/2024 11:05:09 AM");
}

TEST_F(PreferenceStoreFileTest, SaveAndCheckpointPutEverythingInTheDatabaseFile) {
  struct Case {
    const char* name;
    std::function<void(PreferenceStore&)> fold;
  };
  const Case cases[] = {
      {"Save", [](PreferenceStore& s) { s.Save(); }},
      {"Checkpoint", [](PreferenceStore& s) { s.Checkpoint(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string db = dir.Path() + "/prefs.db";
    std::string copy = dir.Path() + "/copy.db";
    PreferenceStore store(db);
    // More commits than SQLite's default automatic checkpoint (1000 pages) would let through.
    for (int n = 1; n <= 1200; ++n) {
      store.SetInt("Coins", n);
    }
    store.SetInt("Coins", 300);

    // The database file alone, without its log, does not have the value yet...
    fs::copy_file(db, copy);
    EXPECT_FALSE(PreferenceStore(copy).HasKey("Coins"));
    fs::remove(copy);

    // ...and has it once the log has been folded in.
    c.fold(store);
    EXPECT_FALSE(store.LastWriteFailed());
    fs::copy_file(db, copy);
    EXPECT_EQ(PreferenceStore(copy).GetInt("Coins"), 300);
  }
}

TEST_F(PreferenceStoreFileTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"garbage bytes",
       [](const std::string& path) {
         std::string bytes;
         for (int n = 0; n < 2000; ++n) {
           bytes += "Coins=300;";
         }
         WriteFile(path, bytes);
         WriteFile(path + "-wal", "stale log of the garbage file");
       }},
      {"truncated database",
       [](const std::string& path) {
         {
           PreferenceStore store(path);
           for (int n = 0; n < 300; ++n) {
             store.SetString("key" + std::to_string(n), std::string(40, 'x'));
           }
         }
         fs::resize_file(path, fs::file_size(path) / 2);
       }},
      {"truncated inside the header",
       [](const std::string& path) {
         {
           PreferenceStore store(path);
           store.SetInt("Coins", 300);
           store.Save();
         }
         fs::resize_file(path, 40);
       }},
      {"foreign database",
       [](const std::string& path) {
         RawSql(path, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
       }},
      {"prefs table of another layout",
       [](const std::string& path) {
         RawSql(path,
                "CREATE TABLE prefs(name TEXT PRIMARY KEY, value TEXT); INSERT INTO prefs VALUES('Coins', "
                "'3');");
       }},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string db = dir.Path() + "/prefs.db";
    c.make(db);
    const std::string original = ReadFile(db);
    const std::string originalWal = ReadFile(db + "-wal");

    LogCapture log;
    std::string before = LocalStamp();
    {
      PreferenceStore store(db);
      std::string after = LocalStamp();
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_TRUE(store.Entries().empty());

      std::vector<std::string> moved;
      for (const auto& entry : fs::directory_iterator(dir.Path())) {
        std::string name = entry.path().filename().string();
        std::string stamp = MovedAsideStamp("prefs.db", name);
        if (!stamp.empty()) {
          moved.push_back(name);
          EXPECT_GE(stamp, before);
          EXPECT_LE(stamp, after);
        }
      }
      ASSERT_EQ(moved.size(), 1u);
      const std::string movedPath = dir.Path() + "/" + moved[0];
      EXPECT_EQ(ReadFile(movedPath), original);
      if (!originalWal.empty()) {
        EXPECT_EQ(ReadFile(movedPath + "-wal"), originalWal);
        EXPECT_NE(ReadFile(db + "-wal"), originalWal);
      }
      ASSERT_EQ(log.Count(LogLevel::Error), 1);
      EXPECT_EQ(ErrorsMentioning(log, db), 1);
      EXPECT_EQ(ErrorsMentioning(log, movedPath), 1);

      store.SetInt("Coins", 300);
      EXPECT_FALSE(store.LastWriteFailed());
    }
    log.Clear();
    PreferenceStore reopened(db);
    EXPECT_EQ(reopened.GetInt("Coins"), 300);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
  }
}

// SQLite treats a zero-length file as a database with nothing in it yet, which is also what a crash
// right after creating the file leaves behind; it is a valid empty store, not a corrupt one.
TEST_F(PreferenceStoreFileTest, ZeroLengthFileIsAnEmptyStore) {
  WriteFile(Db(), "");
  LogCapture log;
  {
    PreferenceStore store(Db());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_TRUE(store.Entries().empty());
    store.SetInt("policy", 1);
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_FALSE(DirHoldsMovedAsideFile(dir_.Path()));
  EXPECT_EQ(PreferenceStore(Db()).GetInt("policy"), 1);
}

TEST_F(PreferenceStoreFileTest, FailedWriteIsReportedKeptInMemoryAndWrittenLater) {
  PreferenceStore store(Db());
  store.SetInt("Coins", 100);

  // Another connection holding the write lock makes our writes fail, as a full disk would.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Db().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  LogCapture log;
  store.SetInt("Coins", 300);
  EXPECT_TRUE(store.LastWriteFailed());
  EXPECT_TRUE(store.HasUnwrittenChanges());
  EXPECT_EQ(store.GetInt("Coins"), 300);
  store.SetString("DailyBonus", "3/14/2023 3:50:00 PM");
  store.DeleteKey("never there");
  store.Save();
  EXPECT_TRUE(store.LastWriteFailed());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);  // One per kind of failure, not one per write.
  EXPECT_EQ(ErrorsMentioning(log, Db()), 1);

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  // Rewriting the value memory already holds must still reach the database, with the other lost write.
  store.SetInt("Coins", 300);
  EXPECT_FALSE(store.LastWriteFailed());
  EXPECT_FALSE(store.HasUnwrittenChanges());
  PreferenceStore second(Db());
  EXPECT_EQ(second.GetInt("Coins"), 300);
  EXPECT_EQ(second.GetString("DailyBonus"), "3/14/2023 3:50:00 PM");
}

TEST_F(PreferenceStoreFileTest, FileThatCannotBeCreatedLeavesAWorkingMemoryStore) {
  struct Case {
    const char* name;
    std::string path;
    std::function<void()> make;
  };
  const std::string blocker = dir_.Path() + "/blocker";
  const Case cases[] = {
      {"missing directory", dir_.Path() + "/missing/prefs.db", [] {}},
      {"path under a regular file", blocker + "/prefs.db", [&] { WriteFile(blocker, "not a directory"); }},
      {"directory where the file should be", dir_.Path() + "/prefs.db",
       [this] { fs::create_directory(dir_.Path() + "/prefs.db"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(dir_.Path() + "/prefs.db", ec);
    fs::remove_all(blocker, ec);
    c.make();

    LogCapture log;
    PreferenceStore store(c.path, kQuickPauses);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(ErrorsMentioning(log, c.path), 1);

    store.SetInt("Coins", 300);
    EXPECT_EQ(store.GetInt("Coins"), 300);
    EXPECT_TRUE(store.LastWriteFailed());  // Nothing reached a file, and the caller asked for one.
    store.SetInt("sounds", 1);
    store.Save();
    EXPECT_EQ(log.Count(LogLevel::Error), 2);  // The open, then the first write; not every write.

    // Whatever stood in the way is left as it was.
    EXPECT_FALSE(fs::exists(dir_.Path() + "/missing"));
    EXPECT_FALSE(DirHoldsMovedAsideFile(dir_.Path()));
    if (fs::is_directory(dir_.Path() + "/prefs.db")) {
      EXPECT_TRUE(fs::is_empty(dir_.Path() + "/prefs.db"));
    }
    if (fs::exists(blocker)) {
      EXPECT_EQ(ReadFile(blocker), "not a directory");
    }
  }
}

// Another process holding the store: a child with its own SQLite connection that takes an exclusive
// lock (locking_mode EXCLUSIVE keeps even readers out of a WAL database, as a backup tool or a second
// copy of the game in that mode would) and keeps it until it is told to let go, but never for less
// than `minimum`.
class LockHolder {
 public:
  LockHolder(const std::string& path, std::chrono::milliseconds minimum) {
    int locked[2];
    int release[2];
    if (pipe(locked) != 0 || pipe(release) != 0) {
      return;
    }
    child_ = fork();
    if (child_ == 0) {
      close(locked[0]);
      close(release[1]);
      const auto start = std::chrono::steady_clock::now();
      sqlite3* db = nullptr;
      char ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr,
                                     nullptr) == SQLITE_OK
                    ? 'y'
                    : 'n';
      if (write(locked[1], &ok, 1) != 1) {
        _exit(1);
      }
      char byte = 0;
      ssize_t got = read(release[0], &byte, 1);
      std::this_thread::sleep_until(start + minimum);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      _exit(got == 1 ? 0 : 1);
    }
    close(locked[1]);
    close(release[0]);
    releaseFd_ = release[1];
    char ok = 0;
    locked_ = read(locked[0], &ok, 1) == 1 && ok == 'y';
    close(locked[0]);
  }
  ~LockHolder() { Release(); }

  bool Locked() const { return locked_; }
  /// Tells the child to let go, without waiting for it.
  void LetGo() {
    if (releaseFd_ < 0) {
      return;
    }
    char byte = 'r';
    if (write(releaseFd_, &byte, 1) != 1) {
      kill(child_, SIGKILL);
    }
    close(releaseFd_);
    releaseFd_ = -1;
  }
  /// Returns once the child has let go and is gone.
  void Release() {
    if (child_ <= 0) {
      return;
    }
    LetGo();
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = -1;
  }

 private:
  pid_t child_ = -1;
  int releaseFd_ = -1;
  bool locked_ = false;
};

TEST_F(PreferenceStoreFileTest, StoreLockedAtStartUpGetsWhatWasWrittenMeanwhileOnceItOpens) {
  struct Case {
    const char* name;
    std::chrono::milliseconds held;
    // What the game does after the lock is gone; none: the store closes while the lock goes.
    std::function<void(PreferenceStore&)> next;
  };
  const Case cases[] = {
      // Held across start-up, longer than the start-up tries.
      {"the next write", std::chrono::milliseconds(150), [](PreferenceStore& s) { s.SetInt("sounds", 1); }},
      {"a save", std::chrono::milliseconds(0), [](PreferenceStore& s) { s.Save(); }},
      {"a scene change", std::chrono::milliseconds(0), [](PreferenceStore& s) { s.Checkpoint(); }},
      {"closing the store", std::chrono::milliseconds(0), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string db = dir.Path() + "/prefs.db";
    {
      // An earlier run's progress.
      PreferenceStore earlier(db);
      earlier.SetInt("Level2Unlocked", 1);
      earlier.SetInt("policy", 1);
      earlier.SetInt("car1", 3);
    }
    LogCapture log;
    {
      LockHolder other(db, c.held);
      ASSERT_TRUE(other.Locked());
      PreferenceStore store(db, kQuickPauses);
      EXPECT_FALSE(store.IsPersistent());
      EXPECT_FALSE(DirHoldsMovedAsideFile(dir.Path()));
      ASSERT_EQ(log.Count(LogLevel::Error), 1);
      EXPECT_EQ(ErrorsMentioning(log, db), 1);
      EXPECT_EQ(ErrorsMentioning(log, "another process holds it"), 1);

      // A daily claim and a race's results while the file is still held.
      store.SetInt("Coins", 100);
      store.SetString("DailyBonus", "1/2/2024 11:05:09 AM");
      store.SetInt("BonusDay", 1);
      store.SetInt("plrPosition", 0);
      store.SetInt("Level3Unlocked", 1);
      store.DeleteKey("car1");
      EXPECT_TRUE(store.LastWriteFailed());
      EXPECT_TRUE(store.HasUnwrittenChanges());

      if (c.next) {
        other.Release();
        c.next(store);
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_FALSE(store.LastWriteFailed());
        EXPECT_FALSE(store.HasUnwrittenChanges());
        // The file's own rows come into memory, under what this run changed.
        EXPECT_EQ(store.GetInt("Level2Unlocked"), 1);
        EXPECT_EQ(store.GetInt("Coins"), 100);
        EXPECT_FALSE(store.HasKey("car1"));
      } else {
        // The store closes first (it was made last); its last try waits a little for the other.
        other.LetGo();
      }
    }
    log.Clear();
    PreferenceStore restarted(db);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(restarted.GetInt("Coins"), 100);
    EXPECT_EQ(restarted.GetString("DailyBonus"), "1/2/2024 11:05:09 AM");
    EXPECT_EQ(restarted.GetInt("BonusDay"), 1);
    EXPECT_TRUE(restarted.HasKey("plrPosition"));
    EXPECT_EQ(restarted.GetInt("Level3Unlocked"), 1);
    EXPECT_EQ(restarted.GetInt("Level2Unlocked"), 1);
    EXPECT_EQ(restarted.GetInt("policy"), 1);
    EXPECT_FALSE(restarted.HasKey("car1"));
  }
}

TEST_F(PreferenceStoreFileTest, RecoveryWritesOnlyTheKeysThisProcessChangedAndKeepsAnotherWritersRows) {
  struct Case {
    const char* name;
    std::function<void(PreferenceStore&)> recover;
  };
  const Case cases[] = {
      {"the next write", [](PreferenceStore& s) { s.SetInt("sounds", 1); }},
      {"a save", [](PreferenceStore& s) { s.Save(); }},
      {"a scene change", [](PreferenceStore& s) { s.Checkpoint(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string db = dir.Path() + "/prefs.db";
    PreferenceStore store(db);
    store.SetInt("Coins", 50);
    store.SetInt("Level2Unlocked", 0);
    store.SetInt("policy", 1);

    // A second writer (another copy of the game, a tool) is mid-transaction while the game writes.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "BEGIN IMMEDIATE;"
                           "INSERT OR REPLACE INTO prefs VALUES('Level2Unlocked', 'int', 1);"
                           "INSERT OR REPLACE INTO prefs VALUES('ToolKey', 'string', 'kept');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    LogCapture log;
    store.SetInt("Coins", 100);
    store.DeleteKey("policy");
    EXPECT_TRUE(store.LastWriteFailed());
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    c.recover(store);
    EXPECT_FALSE(store.LastWriteFailed());
    EXPECT_FALSE(store.HasUnwrittenChanges());

    // Read as the other writer would, not through memory.
    PreferenceStore file(db);
    EXPECT_EQ(file.GetInt("Coins"), 100);
    EXPECT_FALSE(file.HasKey("policy"));
    EXPECT_EQ(file.GetString("ToolKey"), "kept");
    EXPECT_EQ(file.GetInt("Level2Unlocked"), 1)
        << "a key this process did not change keeps the other's value";
  }
}

TEST_F(PreferenceStoreFileTest, LinkedLogOrSharedMemoryFileIsNotMovedAside) {
  for (const char* suffix : {"-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    TempDir dir;
    const std::string db = dir.Path() + "/prefs.db";
    const std::string elsewhere = dir.Path() + "/elsewhere";
    {
      PreferenceStore earlier(db);
      earlier.SetInt("Coins", 300);
    }
    const std::string original = ReadFile(db);
    WriteFile(elsewhere, "not the game's");
    fs::create_symlink(elsewhere, db + suffix);

    LogCapture log;
    PreferenceStore store(db);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_FALSE(DirHoldsMovedAsideFile(dir.Path()));
    EXPECT_EQ(ReadFile(db), original);
    EXPECT_EQ(ReadFile(elsewhere), "not the game's");
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(ErrorsMentioning(log, "symbolic link"), 1);
    EXPECT_EQ(ErrorsMentioning(log, "not a readable"), 0);

    store.SetInt("sounds", 1);
    EXPECT_TRUE(store.LastWriteFailed());
    // Once the link is gone the store opens at the next write, with the file's rows.
    fs::remove(db + suffix);
    store.SetInt("policy", 1);
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_FALSE(store.LastWriteFailed());
    EXPECT_EQ(store.GetInt("Coins"), 300);
    EXPECT_EQ(ReadFile(elsewhere), "not the game's");
    PreferenceStore file(db);
    EXPECT_EQ(file.GetInt("sounds"), 1);
    EXPECT_EQ(file.GetInt("policy"), 1);
    EXPECT_EQ(file.GetInt("Coins"), 300);
  }
}

TEST_F(PreferenceStoreFileTest, NumbersBeyondTheirTypesRangeReadAsTheNearestOneWithOneWarning) {
  { PreferenceStore create(Db()); }
  RawSql(Db(),
         "INSERT INTO prefs VALUES('Coins', 'int', 99999999999);"
         "INSERT INTO prefs VALUES('bonustaken', 'int', -99999999999);"
         "INSERT INTO prefs VALUES('timer', 'float', 1e300);"
         "INSERT INTO prefs VALUES('policy', 'int', 1);");
  LogCapture log;
  PreferenceStore store(Db());
  EXPECT_EQ(store.GetInt("Coins"), std::numeric_limits<int>::max());
  EXPECT_EQ(store.GetInt("bonustaken"), std::numeric_limits<int>::min());
  EXPECT_EQ(store.GetFloat("timer"), std::numeric_limits<float>::max());
  EXPECT_EQ(store.GetInt("policy"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// A writer killed at random moments, twenty times: every value it reported as written is there after
// each restart, and the file always opens clean.
TEST_F(PreferenceStoreFileTest, EveryAcknowledgedWriteSurvivesRepeatedKills) {
  constexpr int kRounds = 20;
  constexpr int kSlots = 16;
  std::mt19937 random(20240214);
  // The newest value each slot was acknowledged with, over all rounds so far.
  std::vector<int> acknowledged(kSlots, 0);
  // Each round counts on from past anything the last one may have written unacknowledged.
  int first = 1;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      close(acks[0]);
      PreferenceStore store(Db());
      for (int n = first;; ++n) {
        store.SetInt("Coins", n);
        store.SetString("slot" + std::to_string(n % kSlots), std::to_string(n));
        if (n % 40 == 0) {
          store.Checkpoint();  // a scene change now and then
        }
        if (store.LastWriteFailed() || write(acks[1], &n, sizeof n) != sizeof n) {
          _exit(1);
        }
      }
    }
    close(acks[1]);
    // Let it write for a while (it may be far into a write when it dies), then kill it.
    int last = 0;
    const int wanted = std::uniform_int_distribution<int>(1, 200)(random);
    for (int got = 0; got < wanted && read(acks[0], &last, sizeof last) == sizeof last; ++got) {
    }
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Whatever it acknowledged before dying counts too.
    for (int n = 0; read(acks[0], &n, sizeof n) == sizeof n;) {
      last = n;
    }
    close(acks[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";
    ASSERT_GE(last, first);
    for (int n = std::max(first, last - kSlots + 1); n <= last; ++n) {
      acknowledged[n % kSlots] = n;
    }
    first = last + 2;

    LogCapture log;
    PreferenceStore reopened(Db());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_FALSE(DirHoldsMovedAsideFile(dir_.Path()));
    const int coins = reopened.GetInt("Coins");
    // The write after the last acknowledged one may or may not have landed.
    EXPECT_TRUE(coins == last || coins == last + 1) << coins << " after " << last;
    for (int slot = 0; slot < kSlots; ++slot) {
      if (acknowledged[slot] == 0) {
        continue;
      }
      const std::string value = reopened.GetString("slot" + std::to_string(slot));
      const int held = std::atoi(value.c_str());
      // Never older than acknowledged, never a value nobody wrote.
      EXPECT_TRUE(held >= acknowledged[slot] && held <= last + 1 && held % kSlots == slot)
          << "slot " << slot << " holds '" << value << "', acknowledged " << acknowledged[slot];
    }
  }
}

// Two copies of the game started together on a data directory that has no store yet: both create the
// table at once. Neither may take the other's table for a damaged file, and no acknowledged write of
// either may go missing.
TEST_F(PreferenceStoreFileTest, TwoProcessesCreatingTheStoreAtOnceLoseNothing) {
  constexpr int kTrials = 40;
  constexpr int kWrites = 20;
  int setAside = 0;
  int lost = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    const std::string dir = dir_.Path() + "/fresh" + std::to_string(trial);
    ASSERT_TRUE(fs::create_directory(dir));
    const std::string db = dir + "/progress.sqlite3";
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t children[2];
    int acks[2][2];
    for (int c = 0; c < 2; ++c) {
      ASSERT_EQ(pipe(acks[c]), 0);
      children[c] = fork();
      ASSERT_NE(children[c], -1);
      if (children[c] == 0) {
        close(go[1]);
        close(acks[c][0]);
        char start = 0;
        // Both wait on the same pipe, so they open the store as close together as can be arranged.
        if (read(go[0], &start, 1) != 0) {
          _exit(3);
        }
        // The store's own path for a file the other copy holds, with pauses of milliseconds.
        PreferenceStore store(db, kQuickPauses);
        int acknowledged = 0;
        for (int n = 1; n <= kWrites; ++n) {
          store.SetInt("copy" + std::to_string(c) + "_" + std::to_string(n), n);
          // A write the other copy's lock refused stays in memory and goes with the next one: once
          // one succeeds, everything up to it is in the file.
          if (!store.LastWriteFailed()) {
            acknowledged = n;
          }
        }
        if (write(acks[c][1], &acknowledged, sizeof acknowledged) != sizeof acknowledged) {
          _exit(1);
        }
        _exit(0);
      }
      close(acks[c][1]);
    }
    close(go[0]);
    close(go[1]);  // both start now
    int acknowledged[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
      int status = 0;
      ASSERT_EQ(waitpid(children[c], &status, 0), children[c]);
      ASSERT_TRUE(read(acks[c][0], &acknowledged[c], sizeof(int)) == sizeof(int));
      close(acks[c][0]);
    }
    if (DirHoldsMovedAsideFile(dir)) {
      ++setAside;
    }
    PreferenceStore reopened(db);
    for (int c = 0; c < 2; ++c) {
      for (int n = 1; n <= acknowledged[c]; ++n) {
        if (reopened.GetInt("copy" + std::to_string(c) + "_" + std::to_string(n)) != n) {
          ++lost;
        }
      }
    }
  }
  EXPECT_EQ(setAside, 0) << "trials that moved a live store aside, of " << kTrials;
  EXPECT_EQ(lost, 0) << "acknowledged writes missing";
}

// A data directory the player may not write (a read-only copy, a locked-down account) still holds the
// saved game: it is shown, not an empty store that looks like a new game, and nothing is written.
TEST_F(PreferenceStoreFileTest, AReadOnlyDirectoryShowsItsSavedProgress) {
  const std::string dir = dir_.Path() + "/readonly";
  ASSERT_TRUE(fs::create_directory(dir));
  const std::string db = dir + "/progress.sqlite3";
  {
    PreferenceStore store(db);
    store.SetInt("Coins", 1234);
    store.SetString("DailyBonus", "1/2/2024");
  }
  const std::string bytes = ReadFile(db);
  // Root may write anywhere: the reading process drops to an ordinary user to meet the directory as
  // a player would.
  chmod(dir_.Path().c_str(), 0755);
  chmod(dir.c_str(), 0555);
  chmod(db.c_str(), 0444);
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    close(result[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(2);
    }
    PreferenceStore store(db);
    const int seen[3] = {store.GetInt("Coins"), store.GetString("DailyBonus") == "1/2/2024" ? 1 : 0, 0};
    store.SetInt("Coins", 5);  // kept in memory for the run
    const int after[2] = {store.GetInt("Coins"), store.LastWriteFailed() ? 1 : 0};
    const int out[5] = {seen[0], seen[1], after[0], after[1], store.IsPersistent() ? 1 : 0};
    _exit(write(result[1], out, sizeof out) == sizeof out ? 0 : 1);
  }
  close(result[1]);
  int out[5] = {};
  const ssize_t got = read(result[0], out, sizeof out);
  close(result[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(dir.c_str(), 0755);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof out)) << "the reader failed, status " << status;
  EXPECT_EQ(out[0], 1234) << "the saved coins";
  EXPECT_EQ(out[1], 1) << "the saved string";
  EXPECT_EQ(out[2], 5) << "a change lasts the run";
  EXPECT_EQ(out[3], 1) << "a change that cannot be kept is reported";
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(ReadFile(db), bytes);
  EXPECT_FALSE(DirHoldsMovedAsideFile(dir));
}

}  // namespace
}  // namespace rv
