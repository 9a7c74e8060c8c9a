/*
 * Keeps one process-wide table of layer names, so a rename shows in later lookups by index and by
 * name.
 */
#include "platform/core/Layers.h"

namespace rv {
namespace {

// Only the main thread touches the names, as everything in the engine.
std::array<std::string, Layers::kCount>& Names() {
  static std::array<std::string, Layers::kCount> names = {
      "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "MiniMapLayer",
  };
  return names;
}
constexpr int kFirstUserLayer = 8;

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  if (name.empty()) {
    // Unnamed slots hold an empty string, so without this check an empty name would match layer 3.
    return -1;
  }
  for (int i = 0; i < kCount; ++i) {
    if (Names()[static_cast<std::size_t>(i)] == name) {
      return i;
    }
  }
  return -1;
}

// The view points into the table, so renaming that layer can leave it stale.
std::string_view Layers::LayerToName(int layer) {
  return layer >= 0 && layer < kCount ? std::string_view(Names()[static_cast<std::size_t>(layer)]) : std::string_view{};
}

bool Layers::SetLayerName(int layer, std::string_view name) {
  if (layer < kFirstUserLayer || layer >= kCount) {
    return false;
  }
  Names()[static_cast<std::size_t>(layer)] = std::string(name);
  return true;
}

}  // namespace rv
