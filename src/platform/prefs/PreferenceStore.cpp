#include "platform/prefs/PreferenceStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/DataFile.h"
#include "platform/core/Log.h"

namespace rv {
namespace {

constexpr const char* kTable = "prefs";
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK(type IN ('int','float','string')), value) WITHOUT ROWID";

// Reported once per store, like the failure kinds SQLite names.
constexpr int kMemoryOnlyFailure = -1;
constexpr int kReadOnlyFailure = -2;

const char* TypeName(size_t variantIndex) {
  switch (variantIndex) {
    case 0:
      return "int";
    case 1:
      return "float";
    default:
      return "string";
  }
}

// Failures that say nothing about the file's contents: the file may be perfectly good, so it must not
// be moved aside for them. Refusals to open (no permission, a read-only directory, a "-wal" that is a
// link) belong here too: the file is fine, what stands around it is not.
bool FileAtFault(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    // The schema changed between reading and using it: another writer made the table meanwhile.
    case SQLITE_SCHEMA:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
    case SQLITE_IOERR:
    case SQLITE_NOLFS:
    case SQLITE_PROTOCOL:
      return false;
    default:
      return true;
  }
}

bool Busy(int rc) {
  return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

std::string Describe(sqlite3* db, int rc) {
  std::string text = sqlite3_errstr(rc);
  if (db != nullptr) {
    const char* detail = sqlite3_errmsg(db);
    if (detail != nullptr && text != detail) {
      text += ": ";
      text += detail;
    }
  }
  return text;
}

// Runs one statement to the end and hands back the text of the first column of its first row.
int QueryFirst(sqlite3* db, const char* sql, std::string* first) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    return rc;
  }
  bool gotRow = false;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (!gotRow && first != nullptr) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      *first = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    gotRow = true;
  }
  sqlite3_finalize(stmt);  // Repeats the step's result, which rc already holds.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool SameValue(const std::variant<int, float, std::string>& a,
               const std::variant<int, float, std::string>& b) {
  if (a.index() != b.index()) {
    return false;
  }
  if (const float* fa = std::get_if<float>(&a)) {
    // Bitwise, so that -0 replaces 0 and a NaN is not written again and again.
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

}  // namespace

PreferenceStore::PreferenceStore(const std::string& path) : PreferenceStore(path, RetryPauses{}) {}

PreferenceStore::PreferenceStore(const std::string& path, RetryPauses pauses)
    : path_(path), pauses_(std::move(pauses)), wantsFile_(!path.empty()) {
  if (wantsFile_) {
    Open(true);
  }
}

std::string PreferenceStore::OpenOnce(bool& fileAtFault, int busyTimeoutMs) {
  // Everything up to Configure() only reads, so a file that turns out not to be ours is moved aside
  // exactly as it was found.
  bool blank = false;
  openRc_ = SQLITE_OK;
  std::string problem = OpenDatabase(fileAtFault, busyTimeoutMs);
  if (problem.empty()) {
    problem = CheckLayoutAtOnce(fileAtFault, blank);
  }
  if (problem.empty()) {
    problem = Configure(fileAtFault, blank);
  }
  if (problem.empty()) {
    problem = LoadRows(fileAtFault);
  }
  if (problem.empty()) {
    problem = Prepare();
    fileAtFault = false;
  }
  if (!problem.empty()) {
    CloseDatabase();
    values_.clear();
  }
  return problem;
}

std::string PreferenceStore::RefusalBeforeOpening() const {
  // SQLite will not open a database whose log or shared-memory file is a link (it would write through
  // it), and says no more than "unable to open database file".
  for (const char* suffix : {"-wal", "-shm"}) {
    struct stat info {};
    if (lstat((path_ + suffix).c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      return "its " + std::string(suffix) + " " + path_ + suffix +
             " is a symbolic link, which SQLite will not open through; remove the link";
    }
  }
  return "";
}

void PreferenceStore::Open(bool startUp) {
  bool fileAtFault = false;
  std::string problem = RefusalBeforeOpening();
  if (problem.empty()) {
    problem = OpenOnce(fileAtFault, startUp ? pauses_.busyTimeoutMs : 0);
    for (int pause : pauses_.openPausesMs) {
      if (!startUp || problem.empty() || fileAtFault || !Busy(openRc_)) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      problem = OpenOnce(fileAtFault, pauses_.busyTimeoutMs);
    }
  }
  if (problem.empty()) {
    return;
  }
  std::error_code ec;
  if (!fileAtFault && startUp && OpenReadOnly()) {
    Log::Warning("PreferenceStore: " + path_ + " cannot be written here (" + problem +
                 "); its saved progress is shown, and what changes is kept in memory only");
    return;
  }
  if (!fileAtFault || !std::filesystem::is_regular_file(path_, ec)) {
    if (startUp) {
      const std::string dir = std::filesystem::path(path_).parent_path().string();
      if (!dir.empty() && std::filesystem::is_directory(dir, ec) && access(dir.c_str(), W_OK) != 0) {
        problem += "; the directory " + dir + " is not writable";
      } else if (Busy(openRc_)) {
        problem += "; another process holds it";
      }
      Log::Error("PreferenceStore: cannot use " + path_ + " (" + problem +
                 "); saved progress is kept in memory and written to it once it can be opened");
    }
    return;
  }
  std::string movedTo = MoveAside();
  if (movedTo.empty()) {
    if (startUp) {
      Log::Error("PreferenceStore: " + path_ + " is not a readable preference database (" + problem +
                 ") and could not be moved aside; saved progress is kept in memory");
    }
    return;
  }
  Log::Error("PreferenceStore: " + path_ + " is not a readable preference database (" + problem +
             "); moved it to " + movedTo + " and starting with an empty store");
  problem = OpenOnce(fileAtFault, startUp ? pauses_.busyTimeoutMs : 0);
  if (!problem.empty() && startUp) {
    Log::Error("PreferenceStore: cannot create a new " + path_ + " (" + problem +
               "); saved progress is kept in memory and written to it once it can be opened");
  }
}

bool PreferenceStore::OpenReadOnly() {
  // Only for a file that is there and sound, in a place this process may not write (a read-only
  // directory or file): its rows are shown rather than an empty store that looks like a new game.
  std::error_code ec;
  const std::string dir = std::filesystem::path(path_).parent_path().string();
  if (!std::filesystem::is_regular_file(path_, ec) || std::filesystem::file_size(path_, ec) == 0 ||
      (access(path_.c_str(), W_OK) == 0 && access(dir.empty() ? "." : dir.c_str(), W_OK) == 0)) {
    return false;
  }
  // Plainly read-only first, which still sees another writer's log; a directory where SQLite cannot
  // make the shared-memory file either leaves the file as it stands, unchanging for this run.
  for (const std::string& name : {path_, "file:" + path_ + "?immutable=1"}) {
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (name == path_ ? 0 : SQLITE_OPEN_URI);
    int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    bool fileAtFault = false;
    bool blank = false;
    std::string problem;
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db_, 1);
      sqlite3_busy_timeout(db_, pauses_.busyTimeoutMs);
      problem = CheckLayout(fileAtFault, blank);
      if (problem.empty() && !blank) {
        problem = LoadRows(fileAtFault);
      } else if (problem.empty()) {
        problem = "no table";
      }
    }
    if (rc == SQLITE_OK && problem.empty()) {
      readOnly_ = true;
      return true;
    }
    CloseDatabase();
    values_.clear();
  }
  return false;
}

bool PreferenceStore::Reopen() {
  Map mine = std::move(values_);
  values_.clear();
  Open(false);
  if (db_ == nullptr) {
    values_ = std::move(mine);
    return false;
  }
  // The file's rows, with what this run changed while it could not reach them on top. Keys this run
  // never touched keep the file's values: memory never had them.
  if (clearPending_) {
    values_.clear();
  }
  for (const std::string& key : dirty_) {
    auto it = mine.find(key);
    if (it != mine.end()) {
      values_.insert_or_assign(key, std::move(it->second));
    } else if (auto held = values_.find(key); held != values_.end()) {
      values_.erase(held);
    }
  }
  Log::Info("PreferenceStore: opened " + path_ + " at last; the " + std::to_string(dirty_.size()) +
            " key(s) changed meanwhile go into it");
  return true;
}

bool PreferenceStore::Blame(int rc) {
  openRc_ = rc;
  return FileAtFault(rc);
}

PreferenceStore::~PreferenceStore() {
  if (wantsFile_ && !readOnly_ && HasUnwrittenChanges()) {
    // The last chance for changes that never reached the file.
    for (int pause : pauses_.closePausesMs) {
      if (db_ != nullptr || Reopen()) {
        sqlite3_busy_timeout(db_, pauses_.busyTimeoutMs);
        if (!HasUnwrittenChanges() || WriteBack()) {
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    if (HasUnwrittenChanges()) {
      Log::Error("PreferenceStore: " + std::to_string(dirty_.size()) + " changed key(s) never reached " +
                 path_ + " before it closed");
    }
  }
  CloseDatabase();
}

std::string PreferenceStore::OpenDatabase(bool& fileAtFault, int busyTimeoutMs) {
  fileAtFault = false;
  int rc = sqlite3_open_v2(path_.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    fileAtFault = Blame(rc);
    return "open failed: " + Describe(db_, rc);
  }
  rc = sqlite3_extended_result_codes(db_, 1);
  if (rc == SQLITE_OK) {
    rc = sqlite3_busy_timeout(db_, busyTimeoutMs);
  }
  if (rc == SQLITE_OK) {
    // Closing the last connection would fold the write-ahead log into the file and delete it. Until the
    // file has proved to be ours, that would alter (or lose the newest writes of) the very file that is
    // about to be moved aside for a closer look.
    rc = sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  if (rc != SQLITE_OK) {
    return "open failed: " + Describe(db_, rc);
  }

  // The first statement is the first read of the file: garbage and truncation show up here.
  std::string verdict;
  rc = QueryFirst(db_, "PRAGMA integrity_check", &verdict);
  if (rc != SQLITE_OK) {
    fileAtFault = Blame(rc);
    return "integrity check failed: " + Describe(db_, rc);
  }
  if (verdict != "ok") {
    fileAtFault = true;
    return "integrity check: " + verdict;
  }
  return "";
}

std::string PreferenceStore::Configure(bool& fileAtFault, bool blank) {
  int rc = SQLITE_OK;
  if (blank) {
    // Only takes on a file that has no pages yet. Every write appends one page to the log, so small
    // pages mean less to copy and checksum per write and a log a quarter the size between checkpoints;
    // the whole store fits in a few of them.
    rc = QueryFirst(db_, "PRAGMA page_size=1024", nullptr);
  }
  std::string mode;
  if (rc == SQLITE_OK) {
    rc = QueryFirst(db_, "PRAGMA journal_mode=WAL", &mode);
  }
  if (rc != SQLITE_OK) {
    fileAtFault = Blame(rc);
    return "cannot switch to WAL: " + Describe(db_, rc);
  }
  if (mode != "wal") {
    // Still safe against a killed process, only slower to write; not worth losing the player's data.
    Log::Warning("PreferenceStore: " + path_ + " runs in journal mode '" + mode + "' instead of WAL");
  }
  rc = QueryFirst(db_, "PRAGMA synchronous=NORMAL", nullptr);
  if (rc == SQLITE_OK) {
    rc = QueryFirst(db_, "PRAGMA wal_autocheckpoint=0", nullptr);
  }
  if (rc != SQLITE_OK) {
    fileAtFault = Blame(rc);
    return "cannot configure: " + Describe(db_, rc);
  }
  if (blank) {
    return CreateTable(fileAtFault);
  }
  return "";
}

std::string PreferenceStore::CreateTable(bool& fileAtFault) {
  // A second copy of the game may be creating the same table on the same new file this very moment.
  // The check that the file is still blank and the creation go in one write transaction: whoever gets
  // it second finds the table made and checks its layout like any other store's, never taking the
  // other's work for damage.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    fileAtFault = Blame(rc);
    return "cannot create the table: " + Describe(db_, rc);
  }
  bool blank = false;
  std::string problem = CheckLayout(fileAtFault, blank);
  if (problem.empty() && blank) {
    rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      fileAtFault = Blame(rc);
      problem = "cannot create the table: " + Describe(db_, rc);
    }
  }
  if (problem.empty()) {
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      fileAtFault = Blame(rc);
      problem = "cannot create the table: " + Describe(db_, rc);
    }
  }
  if (!problem.empty() && sqlite3_get_autocommit(db_) == 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return problem;
}

std::string PreferenceStore::CheckLayoutAtOnce(bool& fileAtFault, bool& blank) {
  // The layout is read in several statements; one read transaction makes them see the same file, not
  // one before and one after another copy of the game created the table.
  int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    fileAtFault = Blame(rc);
    return "cannot read the table layout: " + Describe(db_, rc);
  }
  std::string problem = CheckLayout(fileAtFault, blank);
  rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && problem.empty()) {
    fileAtFault = Blame(rc);
    problem = "cannot read the table layout: " + Describe(db_, rc);
  }
  if (sqlite3_get_autocommit(db_) == 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return problem;
}

std::string PreferenceStore::CheckLayout(bool& fileAtFault, bool& blank) {
  blank = false;
  sqlite3_stmt* stmt = nullptr;
  int rc =
      sqlite3_prepare_v2(db_, "SELECT name, pk FROM pragma_table_info(?1) ORDER BY cid", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_bind_text(stmt, 1, kTable, -1, SQLITE_STATIC);
  }
  std::vector<std::pair<std::string, int>> columns;
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(stmt, 0);
    columns.emplace_back(name != nullptr ? reinterpret_cast<const char*>(name) : "",
                         sqlite3_column_int(stmt, 1));
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    fileAtFault = Blame(rc);
    return "cannot read the table layout: " + Describe(db_, rc);
  }

  if (columns.empty()) {
    // A database with anything else in it belongs to someone else; only a blank one becomes ours.
    std::string objects;
    rc = QueryFirst(db_, "SELECT count(*) FROM sqlite_schema", &objects);
    if (rc != SQLITE_OK) {
      fileAtFault = Blame(rc);
      return "cannot read the schema: " + Describe(db_, rc);
    }
    if (objects != "0") {
      fileAtFault = true;
      return "a SQLite database without a prefs table";
    }
    blank = true;
    return "";
  }

  const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"type", 0}, {"value", 0}};
  if (columns != expected) {
    fileAtFault = true;
    return "the prefs table has another layout";
  }
  return "";
}

std::string PreferenceStore::LoadRows(bool& fileAtFault) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr);
  int skipped = 0;
  int clamped = 0;
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    rc = SQLITE_OK;
    const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string key(keyText != nullptr ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    const char* typeText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    std::string_view type = typeText != nullptr ? typeText : "";
    int storage = sqlite3_column_type(stmt, 2);

    if (type == "int" && storage == SQLITE_INTEGER) {
      // Another writer may have stored a number beyond 32 bits: the nearest int it can be.
      const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
      const sqlite3_int64 held =
          std::clamp<sqlite3_int64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
      if (held != v) {
        ++clamped;
      }
      values_.insert_or_assign(std::move(key), static_cast<int>(held));
      continue;
    } else if (type == "float" && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
      // A double beyond the float range has no float to convert to; an infinity does.
      constexpr double kFloatMax = std::numeric_limits<float>::max();
      const double v = sqlite3_column_double(stmt, 2);
      const double held = std::isfinite(v) ? std::clamp(v, -kFloatMax, kFloatMax) : v;
      if (held != v) {
        ++clamped;
      }
      values_.insert_or_assign(std::move(key), static_cast<float>(held));
      continue;
    } else if (type == "float" && storage == SQLITE_NULL) {
      // SQLite stores a NaN as NULL.
      values_.insert_or_assign(std::move(key), std::numeric_limits<float>::quiet_NaN());
      continue;
    } else if (type == "string" && storage == SQLITE_TEXT) {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
      values_.insert_or_assign(
          std::move(key),
          std::string(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 2))));
      continue;
    }
    ++skipped;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    fileAtFault = Blame(rc);
    return "cannot read the rows: " + Describe(db_, rc);
  }
  if (clamped > 0) {
    Log::Warning("PreferenceStore: read " + std::to_string(clamped) +
                 " value(s) beyond the int or float range in " + path_ + " as the nearest one in range");
  }
  if (skipped > 0) {
    Log::Warning("PreferenceStore: ignored " + std::to_string(skipped) + " unreadable row(s) in " + path_);
  }
  return "";
}

std::string PreferenceStore::Prepare() {
  struct Statement {
    sqlite3_stmt** stmt;
    const char* sql;
  };
  const Statement statements[] = {
      {&upsert_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"},
      {&delete_, "DELETE FROM prefs WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM prefs"},
  };
  for (const Statement& s : statements) {
    int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
    if (rc != SQLITE_OK) {
      return "cannot prepare statements: " + Describe(db_, rc);
    }
  }
  int rc = sqlite3_busy_timeout(db_, 0);
  if (rc == SQLITE_OK) {
    // The file is ours now: a clean exit folds the log in and leaves one tidy file.
    rc = sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  }
  if (rc != SQLITE_OK) {
    return "cannot configure: " + Describe(db_, rc);
  }
  return "";
}

void PreferenceStore::CloseDatabase() {
  // finalize() only repeats the last step's result, which every writer has handled already.
  for (sqlite3_stmt** stmt : {&upsert_, &delete_, &deleteAll_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_ != nullptr) {
    int rc = sqlite3_close(db_);
    if (rc != SQLITE_OK) {
      Log::Error("PreferenceStore: closing " + path_ + " failed: " + Describe(db_, rc));
    }
    db_ = nullptr;
  }
}

std::string PreferenceStore::MoveAside() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string target = DataFile::UnusedAsideName(path_, "corrupt");
  if (target.empty()) {
    return "";
  }
  fs::rename(path_, target, ec);
  if (ec) {
    return "";
  }
  // The companions keep SQLite's naming, so the moved file can still be opened with its log.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::string from = path_ + suffix;
    if (fs::exists(from, ec)) {
      fs::rename(from, target + suffix, ec);
      if (ec) {
        // A leftover log next to the new database would be read as its own; better gone than that.
        fs::remove(from, ec);
      }
    }
  }
  return target;
}

int PreferenceStore::GetInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) {
    return def;
  }
  const int* v = std::get_if<int>(&it->second);
  return v != nullptr ? *v : def;
}

float PreferenceStore::GetFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) {
    return def;
  }
  const float* v = std::get_if<float>(&it->second);
  return v != nullptr ? *v : def;
}

std::string PreferenceStore::GetString(std::string_view key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) {
    return def;
  }
  const std::string* v = std::get_if<std::string>(&it->second);
  return v != nullptr ? *v : def;
}

bool PreferenceStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void PreferenceStore::SetInt(std::string_view key, int value) {
  Set(key, value);
}
void PreferenceStore::SetFloat(std::string_view key, float value) {
  Set(key, value);
}
void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

void PreferenceStore::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  bool changed = true;
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), std::move(value)).first;
  } else if (SameValue(it->second, value)) {
    changed = false;
  } else {
    it->second = std::move(value);
  }
  Store(key, changed);
}

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  bool existed = it != values_.end();
  if (existed) {
    values_.erase(it);
  }
  // While the file is out of reach memory does not know every key it holds, so the delete must go to
  // the file whether memory had the key or not.
  Store(key, existed || db_ == nullptr);
}

void PreferenceStore::Store(std::string_view key, bool changed) {
  if (!wantsFile_) {
    return;
  }
  // Some components write the same value every frame; the row already holds it.
  if (!changed && db_ != nullptr && !HasUnwrittenChanges()) {
    lastWriteFailed_ = false;
    return;
  }
  if (changed && dirty_.find(key) == dirty_.end()) {
    dirty_.emplace(key);
  }
  const bool deleting = values_.find(key) == values_.end();
  const std::string what = (deleting ? "deleting \"" : "writing \"") + std::string(key) + "\"";
  if (readOnly_) {
    lastWriteFailed_ = true;
    ReportFailure(kReadOnlyFailure, what);
    return;
  }
  if (db_ == nullptr && !Reopen()) {
    lastWriteFailed_ = true;
    ReportFailure(kMemoryOnlyFailure, what);
    return;
  }
  if (dirty_.size() == 1 && !clearPending_) {
    // The usual case: this key alone, in a transaction of its own.
    const std::string& only = *dirty_.begin();
    auto value = values_.find(only);
    lastWriteFailed_ = !WriteRow(only, value != values_.end() ? &value->second : nullptr);
    if (!lastWriteFailed_) {
      dirty_.clear();
    }
    return;
  }
  lastWriteFailed_ = !WriteBack();
}

void PreferenceStore::DeleteAll() {
  values_.clear();
  if (!wantsFile_) {
    return;
  }
  dirty_.clear();
  clearPending_ = true;
  if (readOnly_) {
    lastWriteFailed_ = true;
    ReportFailure(kReadOnlyFailure, "deleting all keys");
    return;
  }
  if (db_ == nullptr && !Reopen()) {
    lastWriteFailed_ = true;
    ReportFailure(kMemoryOnlyFailure, "deleting all keys");
    return;
  }
  lastWriteFailed_ = !WriteBack();
}

bool PreferenceStore::WriteRow(std::string_view key, const Value* value) {
  sqlite3_stmt* stmt = value != nullptr ? upsert_ : delete_;
  // A default string_view has no data pointer, and SQLite binds a null pointer as NULL.
  const char* keyData = key.data() != nullptr ? key.data() : "";
  int rc = sqlite3_bind_text(stmt, 1, keyData, static_cast<int>(key.size()), SQLITE_STATIC);
  if (rc == SQLITE_OK && value != nullptr) {
    rc = sqlite3_bind_text(stmt, 2, TypeName(value->index()), -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) {
      if (const int* i = std::get_if<int>(value)) {
        rc = sqlite3_bind_int(stmt, 3, *i);
      } else if (const float* f = std::get_if<float>(value)) {
        rc = sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
      } else {
        const std::string& s = std::get<std::string>(*value);
        rc = sqlite3_bind_text(stmt, 3, s.c_str(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
    }
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  sqlite3_reset(stmt);  // Repeats the step's result, already in rc.
  int cleared = sqlite3_clear_bindings(stmt);
  if (rc == SQLITE_OK) {
    rc = cleared;
  }
  if (rc != SQLITE_OK) {
    // Outside WriteBack the statement was its own transaction, which SQLite has rolled back already.
    ReportFailure(rc, (value != nullptr ? "writing \"" : "deleting \"") + std::string(key) + "\"");
    return false;
  }
  return true;
}

bool PreferenceStore::WriteBack() {
  const bool recovering = lastWriteFailed_;
  if (!Exec("BEGIN IMMEDIATE")) {
    return false;
  }
  bool ok = true;
  if (clearPending_) {
    int rc = sqlite3_step(deleteAll_);
    sqlite3_reset(deleteAll_);
    ok = rc == SQLITE_DONE;
    if (!ok) {
      ReportFailure(rc, "deleting all keys");
    }
  }
  // Only what this process changed: an upsert or delete per key, never the table rewritten from
  // memory, which would erase what another writer put there meanwhile.
  for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
    auto value = values_.find(*it);
    ok = WriteRow(*it, value != values_.end() ? &value->second : nullptr);
  }
  if (ok) {
    ok = Exec("COMMIT");
  }
  if (!ok && sqlite3_get_autocommit(db_) == 0) {
    Exec("ROLLBACK");
  }
  if (ok) {
    dirty_.clear();
    clearPending_ = false;
    if (recovering) {
      Log::Info("PreferenceStore: " + path_ + " holds every value again");
    }
  }
  return ok;
}

bool PreferenceStore::Exec(const char* sql) {
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    ReportFailure(rc, sql);
    return false;
  }
  return true;
}

void PreferenceStore::ReportFailure(int rc, std::string_view what) {
  int kind = rc < 0 ? rc : (rc & 0xff);
  if (!reportedFailures_.insert(kind).second) {
    return;
  }
  std::string reason = rc == kMemoryOnlyFailure ? "the store is memory-only since it failed to open"
                       : rc == kReadOnlyFailure ? "the file can only be read here"
                                                : Describe(db_, rc);
  Log::Error("PreferenceStore: " + std::string(what) + " did not reach " + path_ + " (" + reason +
             "); values are kept in memory and written again at the next write or save");
}

void PreferenceStore::Save() {
  if (!wantsFile_) {
    return;
  }
  if (readOnly_) {
    lastWriteFailed_ = HasUnwrittenChanges();
    return;
  }
  if (db_ == nullptr && !Reopen()) {
    lastWriteFailed_ = true;
    ReportFailure(kMemoryOnlyFailure, "saving");
    return;
  }
  if (HasUnwrittenChanges() && !WriteBack()) {
    lastWriteFailed_ = true;
    return;
  }
  int logFrames = 0;
  int folded = 0;
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, &logFrames, &folded);
  if (rc != SQLITE_OK) {
    ReportFailure(rc, "saving");
  } else {
    RestartLog(logFrames, folded);
  }
  lastWriteFailed_ = rc != SQLITE_OK;
}

void PreferenceStore::Checkpoint() {
  if (!wantsFile_ || readOnly_ || (db_ == nullptr && !Reopen())) {
    return;
  }
  if (HasUnwrittenChanges()) {
    lastWriteFailed_ = !WriteBack();
  }
  int logFrames = 0;
  int folded = 0;
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &folded);
  if (rc != SQLITE_OK) {
    ReportFailure(rc, "a checkpoint");
  } else {
    RestartLog(logFrames, folded);
  }
}

void PreferenceStore::RestartLog(int logFrames, int folded) {
  // Once the whole log is in the database, the next write starts the log over and syncs its new header
  // first: the one sync a write pays in WAL mode with synchronous NORMAL, and a stall on slow flash.
  // A write that changes nothing starts it over here, between scenes, instead of on the game's next
  // write. If it fails, that next write starts the log over itself; nothing is lost either way.
  if (logFrames > 0 && folded == logFrames) {
    sqlite3_exec(db_, "PRAGMA user_version=0", nullptr, nullptr, nullptr);
  }
}

std::vector<PreferenceStore::Entry> PreferenceStore::Entries() const {
  std::vector<Entry> entries;
  entries.reserve(values_.size());
  for (const auto& [key, value] : values_) {
    Entry e;
    e.key = key;
    if (const int* i = std::get_if<int>(&value)) {
      e.type = Entry::Type::Int;
      e.i = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
      e.type = Entry::Type::Float;
      e.f = *f;
    } else {
      e.type = Entry::Type::String;
      e.s = std::get<std::string>(value);
    }
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return entries;
}

}  // namespace rv
