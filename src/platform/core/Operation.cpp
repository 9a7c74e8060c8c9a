/*
 * Looks operations up by name and fits an argument to the kind an operation declares. The wrappers
 * in Ops that take a value read it with std::get, which throws on another kind, so ConvertArg has
 * to succeed before such an operation is run.
 */
#include "platform/core/Operation.h"

#include <charconv>

#include "platform/core/Log.h"

namespace rv {

const char* OpArgKindName(OpArgKind kind) {
  switch (kind) {
    case OpArgKind::None:
      return "nothing";
    case OpArgKind::Int:
      return "an integer";
    case OpArgKind::Float:
      return "a number";
    case OpArgKind::String:
      return "a string";
  }
  return "nothing";
}

const OperationInfo* OperationTable::Find(std::string_view name) const {
  for (const OperationInfo& op : ops_) {
    if (op.name == name) {
      // Points into the vector, so a later Add may invalidate it.
      return &op;
    }
  }
  return nullptr;
}

void OperationTable::Add(OperationInfo info) {
  for (OperationInfo& op : ops_) {
    if (op.name == info.name) {
      // A derived type may re-describe an operation of its base; the last description wins.
      op = std::move(info);
      return;
    }
  }
  ops_.push_back(std::move(info));
}

// An int widens to a float or to text, so 3 gives 3.0f or "3"; a float is not cut to an int, and
// text is not parsed. On failure `out` keeps its value, except for None, which clears it first.
bool ConvertArg(const OpArg& in, OpArgKind want, OpArg& out) {
  switch (want) {
    case OpArgKind::None:
      out = std::monostate{};
      return std::holds_alternative<std::monostate>(in);
    case OpArgKind::Int:
      if (const int* i = std::get_if<int>(&in)) {
        out = *i;
        return true;
      }
      return false;
    case OpArgKind::Float:
      if (const float* f = std::get_if<float>(&in)) {
        out = *f;
        return true;
      }
      if (const int* i = std::get_if<int>(&in)) {
        out = static_cast<float>(*i);
        return true;
      }
      return false;
    case OpArgKind::String:
      if (const std::string* s = std::get_if<std::string>(&in)) {
        out = *s;
        return true;
      }
      if (const int* i = std::get_if<int>(&in)) {
        out = std::to_string(*i);
        return true;
      }
      return false;
  }
  return false;
}

}  // namespace rv
