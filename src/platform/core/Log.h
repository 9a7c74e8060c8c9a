#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

/// The three levels of the engine log, as the game's texts use them.
enum class LogLevel { Log, Warning, Error };

/// "log", "warning" or "error".
const char* LogLevelName(LogLevel level);

/// Text read from a file, made fit for a terminal or a log line: every byte outside printable ASCII
/// written as "\xNN" (a file's escape sequence must not move the cursor or retitle the window, nor its
/// new line start a log line of its own), and anything past `longest` bytes cut off with a note of
/// how much there was.
std::string PrintableText(std::string_view text, std::size_t longest = 120);

struct LogLine {
  LogLevel level;
  std::string text;
};

/// The engine log. Process-wide and main-thread only, like everything else in the engine.
/// Lines go to every sink in the order the sinks were added; stderr is a sink that can be turned off.
class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  /// Returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);

  /// Whether lines are echoed to stderr (on by default; tests and quiet runs turn it off).
  static void SetStderr(bool on);
  /// Also append every line to this file ("" closes it). Returns false when it cannot be opened.
  static bool SetFile(const std::string& path);
};

/// Keeps every line written while it lives. Tests read `Lines()`; the headless runner uses it for
/// `expect log` and `print log`.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  /// True when a line (at `level`) equals `text` exactly; the game's log texts are fixed, not patterns.
  bool Contains(LogLevel level, std::string_view text) const;
  bool Contains(std::string_view text) const;
  int Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  int sink_ = 0;
};

}  // namespace rv
