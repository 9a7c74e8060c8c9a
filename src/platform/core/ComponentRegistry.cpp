#include "platform/core/ComponentRegistry.h"

namespace rv {

namespace {

// Built on first use: types register from static initialisers in any order across files.
std::vector<ComponentRegistry::Entry>& Entries() {
  static std::vector<ComponentRegistry::Entry> entries;
  return entries;
}

}  // namespace

bool ComponentRegistry::Add(std::string_view name, std::string_view className) {
  Entries().push_back({name, className});
  return true;
}

const std::vector<ComponentRegistry::Entry>& ComponentRegistry::All() {
  return Entries();
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) {
  for (const Entry& e : Entries()) {
    if (e.name == name) {
      return &e;
    }
  }
  return nullptr;
}

}  // namespace rv
