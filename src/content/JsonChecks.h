#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/core/Color.h"

/// What the game's data files (cars, level themes) share in reading and checking JSON, so that every
/// file reports a fault the same way as a track does: "FILE: FIELD: what is wrong", FIELD spelt as a
/// path into the file ("cars[2].handling.mass", "level4.fogEnd").
namespace rv::content::json_checks {

using nlohmann::json;

/// Thrown by the checks below and caught by the file's own parse function: nothing leaves the loader.
struct Failure {
  std::string field;
  std::string what;
};

[[noreturn]] void Fail(std::string field, std::string what);

/// Whole numbers as they are, the rest to a tenth or finer as needed: "between 0.5 and 3".
std::string Num(double v);

/// "path.key" ("key" at the top level) and "path[i]".
std::string Key(const std::string& path, const std::string& key);
std::string Item(const std::string& path, std::size_t i);

/// Refuses any field not in `known`: a misspelt name must not silently do nothing.
void OnlyFields(const json& object, const std::string& path, std::initializer_list<const char*> known);
/// The same for an object keyed by level, "level1" to "level`levels`" as the track files are named.
void OnlyLevelFields(const json& object, const std::string& path, int levels);
const json* Optional(const json& object, const char* key);
const json& Required(const json& object, const std::string& path, const char* key);
const json& ObjectAt(const json& v, const std::string& path);
const json& ListAt(const json& v, const std::string& path, std::size_t least, std::size_t most);

double Number(const json& v, const std::string& path);
double NumberIn(const json& v, const std::string& path, double least, double most);
int WholeNumberIn(const json& v, const std::string& path, int least, int most);
std::string Text(const json& v, const std::string& path, std::size_t longest);
/// A colour written [red, green, blue], each 0 to 1; it comes out opaque.
Color ColourAt(const json& v, const std::string& path);

/// `object[key]`, checked with NumberIn, as a float.
float RequiredNumberIn(const json& object, const std::string& path, const char* key, double least,
                       double most);

/// The text of a file and the JSON in it, or the file-level error ("FILE: file: does not exist",
/// "FILE: file: not valid JSON: ..."); `error` is empty when `root` holds the file.
struct JsonFile {
  json root;
  std::string error;
};
JsonFile ReadJsonFile(const std::filesystem::path& file);
JsonFile ParseJsonText(std::string_view text, const std::string& source);

}  // namespace rv::content::json_checks
