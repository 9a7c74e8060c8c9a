#pragma once

#include <string_view>
#include <vector>

namespace rv {

/// Every component type linked into the program, under the name scripts, `print scene` and logs use
/// for it (its registry name) beside its C++ class name. Types enter it before `main` through
/// `RV_COMPONENT_NAMED`; a type whose code the linker left out is not in it.
class ComponentRegistry {
 public:
  struct Entry {
    std::string_view name;
    std::string_view className;
  };

  /// Records one type; always true, so that a class can keep the result in a static member.
  static bool Add(std::string_view name, std::string_view className);
  /// In the order the types were recorded. Two entries of one name are two classes claiming it.
  static const std::vector<Entry>& All();
  /// The entry of that registry name, or nullptr.
  static const Entry* Find(std::string_view name);
};

}  // namespace rv
