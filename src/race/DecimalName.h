#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace rv::race {

/// Numbered objects (checkpoints) carry their number as their name.
struct DecimalName {
  /// The whole name read as a decimal integer of type T (an optional leading sign); nothing when the
  /// name is empty, holds anything else or does not fit in T.
  template <class T>
  static std::optional<T> Read(std::string_view name) {
    const char* first = name.data();
    const char* last = first + name.size();
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-') {
      ++first;  // from_chars takes no '+', a decimal parse does
    }
    T value{};
    auto [end, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || end != last) {
      return std::nullopt;
    }
    return value;
  }
};

}  // namespace rv::race
