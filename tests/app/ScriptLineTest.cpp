/*
 * Checks how SplitScriptLine cuts a script line into tokens and which message it gives for a
 * malformed string. Both tests walk a table of lines: the first compares the text and the quoted
 * flag of each token in order, the second the exact error.
 */
#include <gtest/gtest.h>

#include "app/ScriptLine.h"

namespace rv::app {
namespace {

TEST(ScriptLineTest, SplitsWordsStringsAndComments) {
  struct Case {
    const char* line;
    // The flag separates a string from a bare word with the same text; the script runner needs it
    // to refuse a quoted command.
    std::vector<std::pair<std::string, bool>> words;  // text, quoted
  };
  const Case cases[] = {
      {"", {}},
      {"   # only a comment", {}},
      {"frames 10", {{"frames", false}, {"10", false}}},
      {"\tkey  Up\t", {{"key", false}, {"Up", false}}},
      {"expect text Coins \"1,000 coins\" # trailing",
       {{"expect", false}, {"text", false}, {"Coins", false}, {"1,000 coins", true}}},
      {"expect text T \"\"", {{"expect", false}, {"text", false}, {"T", false}, {"", true}}},
      {R"(expect text T "say \"hi\" \\ bye")",
       {{"expect", false}, {"text", false}, {"T", false}, {R"(say "hi" \ bye)", true}}},
      {"expect text T \"# not a comment\"",
       {{"expect", false}, {"text", false}, {"T", false}, {"# not a comment", true}}},
  };
  for (const Case& c : cases) {
    std::vector<ScriptToken> tokens;
    std::string error;
    ASSERT_TRUE(SplitScriptLine(c.line, tokens, error)) << c.line << ": " << error;
    // Stops at a wrong count, since the loop below indexes c.words by the number of tokens.
    ASSERT_EQ(tokens.size(), c.words.size()) << c.line;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      EXPECT_EQ(tokens[i].text, c.words[i].first) << c.line;
      EXPECT_EQ(tokens[i].quoted, c.words[i].second) << c.line;
    }
  }
}

TEST(ScriptLineTest, RefusesBrokenStrings) {
  struct Case {
    const char* line;
    const char* error;
  };
  // The doubled backslash in the second case puts a backslash and the letter n into the script,
  // not a line break.
  const Case cases[] = {
      {"expect text T \"open", "the string is not closed"},
      {"expect text T \"bad \\n escape\"", "unknown escape in a string (only \\\" and \\\\ are allowed)"},
      {"expect text T \"a\"b", "a string must be followed by a space"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptToken> tokens;
    std::string error;
    EXPECT_FALSE(SplitScriptLine(c.line, tokens, error)) << c.line;
    EXPECT_EQ(error, c.error) << c.line;
  }
}

}  // namespace
}  // namespace rv::app
