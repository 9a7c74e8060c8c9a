#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rv::test {

/// The floors of src/ and what each may include, read from the #include lines themselves: a header
/// reached through a wider include path (every library sees all of src/) is refused here, where the
/// link lines alone would let an inline function or a type through.
class IncludeFloors {
 public:
  struct Violation {
    std::string file;  ///< relative to the scanned root, with '/'
    int line = 0;
    std::string included;
    std::string why;
  };

  /// The floor a path relative to src/ lies on ("platform/core", "race"...), or "" for none.
  static std::string FloorOf(const std::string& relativePath);
  /// Whether a file on floor `from` may include one on floor `to`.
  static bool MayInclude(const std::string& from, const std::string& to);
  /// Every #include in the .h and .cpp files under `root` (a src/ tree) that reaches a file of
  /// another floor it may not use, and every file on no floor; in path and line order.
  static std::vector<Violation> Check(const std::filesystem::path& root);
  /// "FILE:LINE: includes "X": why".
  static std::string Describe(const Violation& v);
};

}  // namespace rv::test
