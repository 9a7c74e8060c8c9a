#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rv {

/// The 32 object layers, by index and name. Cameras draw the layers of their culling mask.
class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kUI = 5;
  static constexpr int kMiniMap = 8;

  /// -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  static std::string_view LayerToName(int layer);
  /// The layer manager: names (or, with "", unnames) a layer for the whole run. Layers 0 to 7 are the
  /// engine's and keep their names; false when refused.
  static bool SetLayerName(int layer, std::string_view name);
  static std::uint32_t Mask(int layer) { return layer >= 0 && layer < kCount ? 1u << layer : 0u; }
  static constexpr std::uint32_t kEverything = 0xFFFFFFFFu;
};

}  // namespace rv
