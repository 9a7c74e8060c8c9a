#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rv {

/// What a drawn object is to the picture, so that a lower quality can leave it out without the
/// object knowing: the renderer skips what the quality in force does not draw (see
/// GraphicsQuality::Draws). Set on MeshRenderer::detail by whoever builds the object.
enum class RenderDetail : std::uint8_t {
  Essential,  ///< always drawn: the road, the walls, the cars, the land
  Shadow,     ///< a shadow cast on the ground
  Effect,     ///< sparks, tyre marks, particles
  /// Scenery in three shares: the first is drawn at every quality, the second from medium up, the
  /// third only at high. A scene spreads its scenery items over the three evenly.
  SceneryLow,
  SceneryMedium,
  SceneryHigh,
};

/// How much the 3D view draws, picked by a preset for a weak machine or a phone: low, medium, high.
/// The interface is always drawn at the window's full resolution; only the 3D view behind it is
/// drawn at `resolutionScale` of it in each direction and stretched to fit.
struct GraphicsQuality {
  enum class Preset : std::uint8_t { Low, Medium, High };

  Preset preset = Preset::High;
  /// Fraction of the window's width and height that the 3D view is drawn at, 0.25 to 1.
  float resolutionScale = 1.0f;
  bool shadows = true;
  bool effects = true;
  /// How many of the three scenery shares are drawn, 1 to 3.
  int sceneryShares = 3;

  static constexpr float kMinResolutionScale = 0.25f;

  /// The settings of a preset.
  static GraphicsQuality For(Preset preset);
  /// "low", "medium" or "high"; nothing for any other text.
  static std::optional<Preset> Parse(std::string_view name);
  static const char* Name(Preset preset);

  /// Whether an object of that detail is drawn at this quality.
  bool Draws(RenderDetail detail) const;
  /// The share (RenderDetail::SceneryLow to SceneryHigh) that scenery item number `index` of a
  /// scene belongs to, so that every quality keeps an even spread of it.
  static RenderDetail SceneryShareOf(std::size_t index);

  bool operator==(const GraphicsQuality&) const = default;
};

}  // namespace rv
