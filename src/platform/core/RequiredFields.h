#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"

namespace rv {

class Component;

/// The scene fields of one component type that must be set before its scene may run: what the scene
/// check (`CheckSceneWiring`) holds every component of the type to when its scene is built.
class RequiredFieldTable {
 public:
  struct Field {
    std::string name;
    /// Whether the field is set on this component (a list: not empty, and no entry left empty).
    std::function<bool(const Component&)> isSet;
  };
  const std::vector<Field>& All() const { return fields_; }
  void Add(Field field) { fields_.push_back(std::move(field)); }

 private:
  std::vector<Field> fields_;
};

/// Registration helper handed to a component type's `DescribeRequired`, as `Ops` is to
/// `DescribeOperations`.
template <class T>
class Required {
 public:
  explicit Required(RequiredFieldTable& table) : table_(table) {}

  template <class U>
  void Add(std::string name, Ref<U> T::*field) {
    table_.Add({std::move(name), [field](const Component& c) {
                  return (static_cast<const T&>(c).*field).Get() != nullptr;
                }});
  }
  template <class U>
  void Add(std::string name, std::vector<Ref<U>> T::*field) {
    table_.Add({std::move(name), [field](const Component& c) {
                  const std::vector<Ref<U>>& list = static_cast<const T&>(c).*field;
                  for (const Ref<U>& entry : list) {
                    if (entry.Get() == nullptr) {
                      return false;
                    }
                  }
                  return !list.empty();
                }});
  }

 private:
  RequiredFieldTable& table_;
};

template <class T>
concept DescribesRequired = requires(Required<T>& r) {
  T::DescribeRequired(r);
};

/// The table of type T, built on first use from T::DescribeRequired when T has one.
template <class T>
const RequiredFieldTable& RequiredFieldTableFor() {
  static const RequiredFieldTable table = [] {
    RequiredFieldTable t;
    if constexpr (DescribesRequired<T>) {
      Required<T> required(t);
      T::DescribeRequired(required);
    }
    return t;
  }();
  return table;
}

}  // namespace rv
