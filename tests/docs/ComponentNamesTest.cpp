/*
 * Checks the component table in docs/names.md against the component registry and the source files.
 * ReadFile loads the document, TableRows turns it into rows that remember their line, and
 * Mismatches compares those rows with the registry and returns messages that tell a maintainer
 * where to edit. Two tests run on the real document under SourceDir. The other two feed the
 * comparison and the parser small inputs written in the tests, so they depend on no file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"

namespace rv::test {
namespace {

// This program links every object file of the game's libraries (tests/CMakeLists.txt), so the
// registry holds every component type in src/, placed in a scene or not.

struct Row {
  std::string name;
  std::string className;
  std::string file;
  // Counted from 1 at the top of the document, so that a message can point at the row.
  int line = 0;
};

// Without the environment variable the paths are relative to the working directory, so such a run
// has to start in the source root.
std::filesystem::path SourceDir() {
  const char* source = std::getenv("RUSHVALE_SOURCE_DIR");
  return source != nullptr ? std::filesystem::path(source) : std::filesystem::path(".");
}

// A file that cannot be opened gives an empty string and no error. A missing source file therefore
// shows up as a failed search for its declaration.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The rows of the table under "## Components": | `name` | `Class` | file | ... |
std::vector<Row> TableRows(const std::string& text) {
  // The first two cells must be in backticks, which keeps the header and the dashes row out. The
  // third cell is matched lazily, so the spaces before its closing bar are not part of the file
  // name.
  static const std::regex row(R"(^\|\s*`([^`]+)`\s*\|\s*`([^`]+)`\s*\|\s*([^|]*?)\s*\|)");
  std::vector<Row> rows;
  std::istringstream lines(text);
  std::string line;
  bool inTable = false;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Each second-level heading decides anew whether rows count, so the next one closes the table.
    // A "### " heading does not match, because its third character is not a space.
    if (line.rfind("## ", 0) == 0) {
      inTable = line == "## Components";
      continue;
    }
    std::smatch m;
    if (inTable && std::regex_search(line, m, row)) {
      rows.push_back({m[1], m[2], m[3], number});
    }
  }
  return rows;
}

// The table against the registry, both ways; the messages say what to add or remove where.
std::vector<std::string> Mismatches(const std::vector<Row>& rows,
                                    const std::vector<ComponentRegistry::Entry>& registry) {
  std::vector<std::string> problems;
  std::map<std::string, std::string> registered;  // registry name -> class
  for (const ComponentRegistry::Entry& e : registry) {
    // The first class seen for a name stays in the map. Registering the same name and class again
    // is accepted; only a different class is reported.
    auto [it, fresh] = registered.emplace(std::string(e.name), std::string(e.className));
    if (!fresh && it->second != e.className) {
      problems.push_back("registry name `" + it->first + "` is claimed by both " + it->second + " and " +
                         std::string(e.className));
    }
  }
  std::set<std::string> listed;
  for (const Row& row : rows) {
    const std::string where = "docs/names.md:" + std::to_string(row.line) + ": ";
    // A repeated name is reported once as a double row and then skipped, so its class is not
    // compared a second time.
    if (!listed.insert(row.name).second) {
      problems.push_back(where + "`" + row.name + "` is listed twice");
      continue;
    }
    auto it = registered.find(row.name);
    if (it == registered.end()) {
      problems.push_back(where + "`" + row.name + "` is no registered component");
    } else if (it->second != row.className) {
      problems.push_back(where + "`" + row.name + "` is registered by class " + it->second + ", not " +
                         row.className);
    }
  }
  // The map is ordered, so messages about missing rows come last and sorted by registry name.
  for (const auto& [name, className] : registered) {
    if (listed.count(name) == 0) {
      problems.push_back("docs/names.md has no row for `" + name + "` (class " + className + ")");
    }
  }
  return problems;
}

// Comparing one joined string with "" makes a failing test print the full list of messages at
// once.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line + "\n";
  }
  return out;
}

TEST(ComponentNames, TheTableListsExactlyTheRegisteredComponentsUnderTheirClasses) {
  const std::vector<Row> rows = TableRows(ReadFile(SourceDir() / "docs" / "names.md"));
  // With no rows each registered name would be reported as missing; stopping here shows the real
  // cause instead.
  ASSERT_FALSE(rows.empty()) << "no table found in docs/names.md";
  ASSERT_FALSE(ComponentRegistry::All().empty());
  EXPECT_EQ(Joined(Mismatches(rows, ComponentRegistry::All())), "");
}

TEST(ComponentNames, EachClassLivesInTheFileNamedAfterItAndTheFileDeclaresIt) {
  for (const Row& row : TableRows(ReadFile(SourceDir() / "docs" / "names.md"))) {
    const std::filesystem::path file(row.file);
    // The stem drops folder and extension: src/menus/LoopingFillBar.h must belong to class
    // LoopingFillBar.
    EXPECT_EQ(file.stem().string(), row.className) << "docs/names.md:" << row.line;
    const std::string text = ReadFile(SourceDir() / file);
    // The class must be the macro's first argument. The comma or bracket after it keeps a longer
    // class name with the same beginning from matching.
    const std::regex declared("RV_COMPONENT(_NAMED)?\\(\\s*" + row.className + "\\s*[,)]");
    EXPECT_TRUE(std::regex_search(text, declared))
        << "docs/names.md:" << row.line << ": " << row.file << " does not declare " << row.className;
  }
}

// The comparison itself, on a small registry, so a fault in it cannot pass the real table unseen.
TEST(ComponentNames, EveryKindOfDisagreementIsReported) {
  const std::vector<ComponentRegistry::Entry> registry = {
      {"RaceManger", "RaceStandings"}, {"Text", "Text"}, {"oldName", "First"}, {"oldName", "Second"}};
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"agreeing table, except the name two classes claim",
       {{"RaceManger", "RaceStandings", "", 1}, {"Text", "Text", "", 2}, {"oldName", "First", "", 3}},
       {"registry name `oldName` is claimed by both First and Second"}},
      {"row with the wrong class, a row of nothing registered, a missing row and a double row",
       {{"RaceManger", "RaceManger", "", 1},
        {"Gone", "Gone", "", 2},
        {"oldName", "First", "", 3},
        {"oldName", "First", "", 4}},
       {"registry name `oldName` is claimed by both First and Second",
        "docs/names.md:1: `RaceManger` is registered by class RaceStandings, not RaceManger",
        "docs/names.md:2: `Gone` is no registered component", "docs/names.md:4: `oldName` is listed twice",
        "docs/names.md has no row for `Text` (class Text)"}},
  };
  for (const Case& c : cases) {
    // The vectors are compared in order: name clashes, then rows from top to bottom, then missing
    // rows.
    EXPECT_EQ(Mismatches(c.rows, registry), c.expected) << c.what;
  }
}

TEST(ComponentNames, TheTableParserTakesOnlyTheComponentsTable) {
  const std::string text =
      "# Names\n| `Other` | `Other` | x.h | before the table | - |\n## Components\n"
      "| Registry name | Class | File | What | Scene |\n|---|---|---|---|---|\n"
      "| `loadingbar` | `LoopingFillBar` | src/menus/LoopingFillBar.h | a bar | Loading |\n"
      "## Later\n| `After` | `After` | y.h | after it | - |\n";
  const std::vector<Row> rows = TableRows(text);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "loadingbar");
  EXPECT_EQ(rows[0].className, "LoopingFillBar");
  EXPECT_EQ(rows[0].file, "src/menus/LoopingFillBar.h");
  EXPECT_EQ(rows[0].line, 6);
}

}  // namespace
}  // namespace rv::test
