#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace rv {

class Component;
class Routine;

/// The argument a button, a delayed call or the session script passes to a public operation.
using OpArg = std::variant<std::monostate, int, float, std::string>;

enum class OpArgKind { None, Int, Float, String };

const char* OpArgKindName(OpArgKind kind);

/// One public operation of a component type, callable by name: what buttons, delayed calls
/// ("run `HideCountdownText` in 1 second") and the session script's `call` reach.
struct OperationInfo {
  std::string name;
  OpArgKind arg = OpArgKind::None;
  bool isRoutine = false;
  /// Runs the operation; a routine operation starts its routine on the target.
  std::function<void(Component&, const OpArg&)> run;
};

/// The operations of one component type. Built once per type, never per instance, so that copies
/// of a component share them and nothing captures a stale `this`.
class OperationTable {
 public:
  const OperationInfo* Find(std::string_view name) const;
  const std::vector<OperationInfo>& All() const { return ops_; }
  void Add(OperationInfo info);

 private:
  std::vector<OperationInfo> ops_;
};

/// Converts a script or button argument to what an operation takes; false when it cannot.
bool ConvertArg(const OpArg& in, OpArgKind want, OpArg& out);

/// Registration helper handed to a component type's `DescribeOperations`.
template <class T>
class Ops {
 public:
  explicit Ops(OperationTable& table) : table_(table) {}

  void Add(std::string name, void (T::*method)()) {
    table_.Add({std::move(name), OpArgKind::None, false,
                [method](Component& c, const OpArg&) { (static_cast<T&>(c).*method)(); }});
  }
  void Add(std::string name, void (T::*method)(int)) {
    table_.Add({std::move(name), OpArgKind::Int, false,
                [method](Component& c, const OpArg& a) { (static_cast<T&>(c).*method)(std::get<int>(a)); }});
  }
  void Add(std::string name, void (T::*method)(float)) {
    table_.Add({std::move(name), OpArgKind::Float, false, [method](Component& c, const OpArg& a) {
                  (static_cast<T&>(c).*method)(std::get<float>(a));
                }});
  }
  void Add(std::string name, void (T::*method)(const std::string&)) {
    table_.Add({std::move(name), OpArgKind::String, false, [method](Component& c, const OpArg& a) {
                  (static_cast<T&>(c).*method)(std::get<std::string>(a));
                }});
  }
  /// An operation that takes nothing and calls `method` with `bound`: a row of buttons that differ
  /// only in a number registers one routine under one name per number.
  void Add(std::string name, void (T::*method)(int), int bound) {
    table_.Add({std::move(name), OpArgKind::None, false,
                [method, bound](Component& c, const OpArg&) { (static_cast<T&>(c).*method)(bound); }});
  }
  /// A routine operation: calling it by name starts the routine on the component.
  void Add(std::string name, Routine (T::*method)());

 private:
  OperationTable& table_;
};

template <class T>
concept DescribesOperations = requires(Ops<T>& ops) {
  T::DescribeOperations(ops);
};

/// The table of type T, built on first use from T::DescribeOperations when T has one.
template <class T>
const OperationTable& OperationTableFor() {
  static const OperationTable table = [] {
    OperationTable t;
    if constexpr (DescribesOperations<T>) {
      Ops<T> ops(t);
      T::DescribeOperations(ops);
    }
    return t;
  }();
  return table;
}

}  // namespace rv
