/*
 * Walks a parsed JSON tree and stops at the first fault by throwing a Failure made of a field path
 * and a message. ReadJsonFile loads the bytes and hands them to ParseJsonText; these two report
 * through JsonFile's error instead. The rest works on the tree: ObjectAt and ListAt check a
 * value's shape, Optional and Required find a member, and the number, text and colour checks
 * convert it. Callers build the path with Key and Item as they descend. Returned pointers and
 * references point into the caller's tree, so it must outlive them.
 */
#include "content/JsonChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"

namespace rv::content::json_checks {

void Fail(std::string field, std::string what) {
  throw Failure{std::move(field), std::move(what)};
}

std::string Num(double v) {
  // The fewest decimals (up to three) that read back as the value to a float's precision, so that a
  // limit such as 0.05 is not printed as "0.1" nor a float's 0.3 as "0.300".
  char buffer[48];
  for (int digits = 0; digits <= 3; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
    // The margin is absolute up to 1 and relative above it. For 0.05, "0" and "0.1" miss and
    // "0.05" stops the loop; a value needing more than three decimals stays rounded to three.
    if (std::abs(std::strtod(buffer, nullptr) - v) < 1e-6 * std::max(1.0, std::abs(v)) || digits == 3) {
      break;
    }
  }
  return buffer;
}

std::string Key(const std::string& path, const std::string& key) {
  // A key is the file's text and reaches the terminal in an error.
  const std::string shown = PrintableText(key, 60);
  return path.empty() ? shown : path + "." + shown;
}

std::string Item(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

// Needs a value that has passed ObjectAt: on a filled list, key() throws the library's own
// exception, not a Failure.
void OnlyFields(const json& object, const std::string& path, std::initializer_list<const char*> known) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; })) {
      Fail(Key(path, it.key()), "unknown field");
    }
  }
}

void OnlyLevelFields(const json& object, const std::string& path, int levels) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (int level = 1; level <= levels; ++level) {
      // Whole names are compared, so with 10 levels both "level01" and "level11" are refused.
      known = known || it.key() == "level" + std::to_string(level);
    }
    if (!known) {
      Fail(Key(path, it.key()),
           "unknown field (the levels are level1 to level" + std::to_string(levels) + ")");
    }
  }
}

// Null means the key is absent; a key written with the value null still gives a pointer.
const json* Optional(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const json& Required(const json& object, const std::string& path, const char* key) {
  const json* v = Optional(object, key);
  if (v == nullptr) {
    Fail(Key(path, key), "missing");
  }
  return *v;
}

const json& ObjectAt(const json& v, const std::string& path) {
  if (!v.is_object()) {
    Fail(path.empty() ? "(top level)" : path, "must be an object");
  }
  return v;
}

const json& ListAt(const json& v, const std::string& path, std::size_t least, std::size_t most) {
  if (!v.is_array()) {
    Fail(path, "must be a list");
  }
  // Both bounds are allowed sizes; equal bounds ask for an exact count and shorten the message.
  if (v.size() < least || v.size() > most) {
    Fail(path,
         (least == most ? "must have " + std::to_string(least)
                        : "must have between " + std::to_string(least) + " and " + std::to_string(most)) +
             " entries (has " + std::to_string(v.size()) + ")");
  }
  return v;
}

double Number(const json& v, const std::string& path) {
  if (!v.is_number()) {
    Fail(path, "must be a number");
  }
  double d = v.get<double>();
  // NaN compares false with everything, so it would slip through the range test in NumberIn.
  if (!std::isfinite(d)) {
    Fail(path, "must be a finite number");
  }
  return d;
}

double NumberIn(const json& v, const std::string& path, double least, double most) {
  double d = Number(v, path);
  if (d < least || d > most) {
    Fail(path, "must be between " + Num(least) + " and " + Num(most));
  }
  return d;
}

int WholeNumberIn(const json& v, const std::string& path, int least, int most) {
  // Judged by how the number is written: 3 passes, 3.0 is refused.
  if (!v.is_number_integer()) {
    Fail(path, "must be a whole number");
  }
  // Compared at full width before narrowing; 4294967297 cut to an int first could pass as 1.
  const long long n = v.get<long long>();
  if (n < least || n > most) {
    Fail(path, "must be between " + std::to_string(least) + " and " + std::to_string(most));
  }
  return static_cast<int>(n);
}

std::string Text(const json& v, const std::string& path, std::size_t longest) {
  // The type test comes first because get<std::string>() throws the library's exception on any
  // other type.
  if (!v.is_string() || v.get<std::string>().empty() || v.get<std::string>().size() > longest) {
    Fail(path, "must be a text of 1 to " + std::to_string(longest) + " characters");
  }
  return v.get<std::string>();
}

Color ColourAt(const json& v, const std::string& path) {
  if (!v.is_array() || v.size() != 3) {
    Fail(path, "must be a colour: [red, green, blue], each 0 to 1");
  }
  float channel[3];
  for (std::size_t i = 0; i < 3; ++i) {
    channel[i] = static_cast<float>(NumberIn(v[i], Item(path, i), 0.0, 1.0));
  }
  return {channel[0], channel[1], channel[2], 1.0f};
}

float RequiredNumberIn(const json& object, const std::string& path, const char* key, double least,
                       double most) {
  // The range is tested as a double; only an accepted value is narrowed to float.
  return static_cast<float>(NumberIn(Required(object, path, key), Key(path, key), least, most));
}

JsonFile ParseJsonText(std::string_view text, const std::string& source) {
  JsonFile result;
  try {
    // When parse throws, nothing is assigned and root stays null beside the error.
    result.root = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    // The library's message starts with its own "[json.exception....]" tag; the rest says where and what.
    std::string what = e.what();
    auto tagEnd = what.find("] ");
    result.error =
        source + ": file: not valid JSON: " + (tagEnd == std::string::npos ? what : what.substr(tagEnd + 2));
  }
  return result;
}

JsonFile ReadJsonFile(const std::filesystem::path& file) {
  const std::string source = file.string();
  std::error_code ec;
  // With an error code these calls do not throw; a path that cannot be examined reads as false and
  // is reported here.
  if (!std::filesystem::exists(file, ec)) {
    return {{}, source + ": file: does not exist"};
  }
  if (!std::filesystem::is_regular_file(file, ec)) {
    return {{}, source + ": file: is not a regular file"};
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Catches a file that did not open. An empty file passes, since only `text` is marked failed,
  // and is then reported as invalid JSON.
  if (!in) {
    return {{}, source + ": file: cannot be read"};
  }
  return ParseJsonText(text.str(), source);
}

}  // namespace rv::content::json_checks
