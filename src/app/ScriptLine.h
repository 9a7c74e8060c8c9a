#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv::app {

/// One word of a session-script line; quoted words keep their spaces and may be empty.
struct ScriptToken {
  std::string text;
  bool quoted = false;
};

/// A session-script line split into words.
struct ScriptLine {
  int number = 0;  ///< 1-based line in the file
  std::string source;
  std::vector<ScriptToken> tokens;
};

/// Splits one line: words are separated by spaces or tabs, '#' outside quotes starts a comment,
/// "..." is one word in which \" and \\ stand for " and \. Returns false (with `error`) for an
/// unterminated string or an unknown escape.
bool SplitScriptLine(std::string_view line, std::vector<ScriptToken>& tokens, std::string& error);

}  // namespace rv::app
