/*
 * Cuts a script line into words in one pass from left to right; on failure `error` is set and
 * `tokens` holds the words before the bad one.
 */
#include "app/ScriptLine.h"

namespace rv::app {

bool SplitScriptLine(std::string_view line, std::vector<ScriptToken>& tokens, std::string& error) {
  tokens.clear();
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size()) {
    if (blank(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') {
      break;
    }
    ScriptToken token;
    if (line[i] == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
            error = "unknown escape in a string (only \\\" and \\\\ are allowed)";
            return false;
          }
          c = line[i++];
        }
        token.text.push_back(c);
      }
      if (!closed) {
        error = "the string is not closed";
        return false;
      }
      // `"a"b` is refused, while a comment may follow the closing quote directly.
      if (i < line.size() && !blank(line[i]) && line[i] != '#') {
        error = "a string must be followed by a space";
        return false;
      }
    } else {
      // Only a blank ends an unquoted word, so `a#b` is one word and a quote mark inside it is
      // kept as a character.
      while (i < line.size() && !blank(line[i])) {
        token.text.push_back(line[i++]);
      }
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

}  // namespace rv::app
