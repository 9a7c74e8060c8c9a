#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rv {

/// The persistent map of saved progress: case-sensitive keys, each holding one 32-bit int, 32-bit float
/// or string.
///
/// Every row is loaded at open and reads never touch the database, because several components read
/// keys every frame. Every write goes to SQLite in its own transaction before it returns, so a value
/// that was set survives the process being killed right after. The database runs in WAL mode with
/// automatic checkpoints off: a checkpoint can stall a write for a whole frame, so they only happen in
/// Save() and Checkpoint(), which the engine calls outside races, and when the store is closed.
///
/// Nothing here throws. A file that is not a readable preference database (garbage, truncated, someone
/// else's database) is moved aside untouched, with its write-ahead log, to "<path>.corrupt-<local time>"
/// in the same directory, and the store starts empty in a new file. A refusal that is not the file's
/// own fault (another process holding it locked, a schema another process changed meanwhile, no
/// permission, a "-wal" or "-shm" that is a symbolic link, a path that cannot hold a file) never moves
/// it aside. A sound file that this process may only read (a read-only directory or file) is opened
/// read-only: its rows are there to read, and changes stay in memory (IsReadOnly()). A busy file is
/// tried again for a bounded time, and then the store works in memory and tries to open the file again
/// at every write, Save() and Checkpoint(), and for a few seconds more when it is closed with changes
/// the file never got; once it opens, its rows are read and what this process changed meanwhile is
/// written over them. A zero-length file is an empty store: it is what a crash
/// right after creating the file leaves.
/// A write that cannot reach the database is logged, kept in memory, reported by LastWriteFailed() and
/// written again at the next write, Save() or Checkpoint(): only the keys this process changed since
/// its last good write, so rows another process wrote meanwhile survive.
///
/// Main thread only.
class PreferenceStore {
 public:
  struct Entry {
    enum class Type { Int, Float, String };
    std::string key;
    Type type = Type::Int;
    int i = 0;
    float f = 0.0f;
    std::string s;
  };

  /// How long the store waits for a file another process holds. Another process holding the file (a
  /// second copy of the game, a backup tool) may make each attempt at start-up wait `busyTimeoutMs`,
  /// and the attempts are `openPausesMs` apart: under a second in all, so the game still starts when
  /// the file stays held. Closing with changes the file never got tries again after each of
  /// `closePausesMs` (about 2.5 s at most): nothing is drawn any more, and what is not written now is
  /// lost. Later attempts and writes never wait, because a write that waits is a dropped frame.
  struct RetryPauses {
    int busyTimeoutMs = 100;
    std::vector<int> openPausesMs{50, 100, 200};
    std::vector<int> closePausesMs{50, 100, 200, 400, 800, 1000};
  };

  /// Opens or creates the database file at `path` (its directory must exist). "" keeps everything in
  /// memory, with no file at all.
  explicit PreferenceStore(const std::string& path);
  /// The same, waiting for a held file as `pauses` says (tests wait milliseconds).
  PreferenceStore(const std::string& path, RetryPauses pauses);
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  /// A key that is absent or holds another type gives the reader's default.
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0.0f) const;
  std::string GetString(std::string_view key, const std::string& def = "") const;

  /// Writing a key with another type than it holds replaces it.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  /// Makes everything written so far durable on disk (a full checkpoint, synced).
  void Save();
  /// Folds the write-ahead log into the database as far as that does not wait on anything; for the
  /// engine between scenes.
  void Checkpoint();

  /// All entries, sorted by key.
  std::vector<Entry> Entries() const;

  /// The path given at construction.
  const std::string& Path() const { return path_; }
  /// False for a memory-only store, whether asked for ("") or while the file cannot be opened, and for
  /// a file that can only be read.
  bool IsPersistent() const { return db_ != nullptr && !readOnly_; }
  /// True for a sound file this process may not write (a read-only directory or file): its rows are
  /// read at open, and every change stays in memory for the run, reported by LastWriteFailed().
  bool IsReadOnly() const { return readOnly_; }

  /// True when the latest Set/Delete/DeleteAll/Save did not reach the database although a database was
  /// asked for. A memory-only store opened with "" never reports a failure.
  bool LastWriteFailed() const { return lastWriteFailed_; }
  /// True while memory holds changes the database has not got (they are written again at the next
  /// write, Save() or Checkpoint()).
  bool HasUnwrittenChanges() const { return !dirty_.empty() || clearPending_; }

 private:
  using Value = std::variant<int, float, std::string>;

  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  // Opens the file, moving it aside when it is not a readable store; `startUp` retries a busy file with
  // a back-off and logs every failure, later attempts never wait and stay quiet until one succeeds.
  void Open(bool startUp);
  // One attempt at the whole opening sequence; "" on success (values_ then holds the file's rows).
  std::string OpenOnce(bool& fileAtFault, int busyTimeoutMs);
  // Another attempt for a store that works in memory; merges what changed meanwhile over the file's
  // rows and writes it back. False while the file still cannot be opened.
  bool Reopen();
  // Opens a sound file that cannot be written here for reading only; false when that fails too.
  bool OpenReadOnly();
  // Why the file cannot be used when that is plainly not its contents' fault, or "".
  std::string RefusalBeforeOpening() const;
  // Opening, in the order OpenOnce runs it. Each returns an empty string on success, else what went
  // wrong; `fileAtFault` tells whether the file itself is to blame (then it is moved aside).
  std::string OpenDatabase(bool& fileAtFault, int busyTimeoutMs);
  // `blank` is set for a database with nothing in it yet, which Configure() gives our table.
  std::string CheckLayout(bool& fileAtFault, bool& blank);
  // CheckLayout in a read transaction of its own, so that all of it sees one state of the file.
  std::string CheckLayoutAtOnce(bool& fileAtFault, bool& blank);
  std::string Configure(bool& fileAtFault, bool blank);
  // Gives a blank database our table, checking again inside the write that it is still blank.
  std::string CreateTable(bool& fileAtFault);
  std::string LoadRows(bool& fileAtFault);
  std::string Prepare();
  void CloseDatabase();
  std::string MoveAside();

  void Set(std::string_view key, Value value);
  // Writes `key` (upsert or delete) in its own transaction; false when it did not reach the database.
  bool WriteRow(std::string_view key, const Value* value);
  // Writes every key changed since the last good write (and a DeleteAll that did not reach the
  // database) in one transaction, after earlier writes failed.
  bool WriteBack();
  // Records `key` as changed and gets it to the database: alone, or with what earlier writes left.
  void Store(std::string_view key, bool changed);
  // rc of the failure behind the latest opening problem, and whether the file is to blame for it.
  bool Blame(int rc);
  // After a checkpoint that folded `folded` of the log's `logFrames` frames into the database.
  void RestartLog(int logFrames, int folded);
  void ReportFailure(int rc, std::string_view what);
  bool Exec(const char* sql);

  std::string path_;
  RetryPauses pauses_;
  Map values_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  bool wantsFile_ = false;
  bool lastWriteFailed_ = false;
  bool readOnly_ = false;
  // Keys changed since the last write that reached the database: present in values_ = upsert, absent
  // = delete. Never the whole table, so another writer's rows are left alone.
  std::set<std::string, std::less<>> dirty_;
  // A DeleteAll that has not reached the database yet.
  bool clearPending_ = false;
  int openRc_ = 0;
  std::set<int> reportedFailures_;
};

}  // namespace rv
