#include "platform/core/Layers.h"

namespace rv {
namespace {

constexpr std::array<std::string_view, Layers::kCount> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "MiniMapLayer",
};

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  if (name.empty()) {
    return -1;
  }
  for (int i = 0; i < kCount; ++i) {
    if (kNames[static_cast<std::size_t>(i)] == name) {
      return i;
    }
  }
  return -1;
}

std::string_view Layers::LayerToName(int layer) {
  return layer >= 0 && layer < kCount ? kNames[static_cast<std::size_t>(layer)] : std::string_view{};
}

}  // namespace rv
