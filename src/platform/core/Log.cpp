/*
 * Turns each message into a LogLine, echoes it as "[level] text" to stderr and an optional file,
 * then hands it to the registered sinks in the order they were added. The level shortcuts all
 * funnel into Write, and one process-wide LogState holds the sinks and output settings. LogCapture
 * is a sink tied to an object's lifetime.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <utility>

namespace rv {
namespace {

struct LogState {
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  bool toStderr = true;
  std::ofstream file;
};

// Built on first use, so logging during static initialisation still finds a ready state.
LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

std::string PrintableText(std::string_view text, std::size_t longest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < longest; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The backslash is escaped too: a literal \x41 in the input becomes \x5cx41 and cannot pass
    // for an escaped byte.
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xf]);
    }
  }
  // The limit counts input bytes, so escapes can make the output longer; 130 bytes at a limit of
  // 120 end in "... (130 bytes)".
  if (text.size() > longest) {
    out += "... (" + std::to_string(text.size()) + " bytes)";
  }
  return out;
}

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Log:
      return "log";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "log";
}

void Log::Info(std::string_view text) {
  Write(LogLevel::Log, text);
}
void Log::Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
  Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  LogLine line{level, std::string(text)};
  if (s.toStderr || s.file.is_open()) {
    std::string formatted = std::string("[") + LogLevelName(level) + "] " + line.text + "\n";
    if (s.toStderr) {
      std::fputs(formatted.c_str(), stderr);
    }
    if (s.file.is_open()) {
      s.file << formatted;
      // Flushed per line, so what was logged before a crash has already left the stream's buffer.
      s.file.flush();
    }
  }
  // A sink may add or remove sinks while it is told; copy so that the loop stays valid.
  auto sinks = s.sinks;
  for (auto& [id, sink] : sinks) {
    sink(line);
  }
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

// An unknown id matches nothing and changes nothing.
void Log::RemoveSink(int id) {
  auto& sinks = State().sinks;
  sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](const auto& p) { return p.first == id; }),
              sinks.end());
}

void Log::SetStderr(bool on) {
  State().toStderr = on;
}

bool Log::SetFile(const std::string& path) {
  LogState& s = State();
  // The old file is closed first, so a failed open leaves no file logging.
  if (s.file.is_open()) {
    s.file.close();
  }
  if (path.empty()) {
    return true;
  }
  s.file.open(path, std::ios::app);
  return s.file.is_open();
}

LogCapture::LogCapture() {
  // The sink holds this, so the capture must stay at one address; its deleted copy operations
  // ensure that.
  sink_ = Log::AddSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
  Log::RemoveSink(sink_);
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == text; });
}

bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace rv
