#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rv {

/// The pictures interface images name in `Image::sprite`: the game's own (Register) and a set drawn
/// here at start-up, white on transparent so that an image's colour tints them:
///   "circle"   a filled disc
///   "ring"     a circle's outline
///   "rounded"  a rounded rectangle with a soft edge; its corners keep their size when it stretches
///              (buttons, panels)
///   "arrow"    an arrow pointing up (minimap, steering); turn it with the image's rotation
///   "wheel"    a steering wheel: rim, hub and three spokes
///   "lamp"     a round light inside a darker rim (the start lights)
///   "pause"    two upright bars
///   "chevron"  an open arrowhead pointing up
///
/// Only pixels live here; the UI renderer makes textures of them on first use and again whenever a
/// sprite is registered anew, so sprites can be registered before any GL context exists.
class SpriteLibrary {
 public:
  static constexpr int kMaxSide = 8192;

  struct Sprite {
    int width = 0;
    int height = 0;
    /// Four bytes per pixel, straight (not premultiplied) alpha, rows top first.
    std::vector<std::uint8_t> rgba;
    /// Texels at the left, bottom, right and top edges that keep their size (in canvas units) when a
    /// simple image stretches the sprite; all zero stretches it whole.
    glm::vec4 border{0.0f};
    /// Changes when the name is registered again.
    std::uint64_t version = 0;
  };

  /// A library holding the built-in sprites.
  SpriteLibrary();

  /// The game's library, the one the UI renderer draws from unless it is given another.
  static SpriteLibrary& Shared();

  /// Adds or replaces a sprite. Refused (logged, false) for an empty name, a side of 0 or over
  /// kMaxSide, or pixels that are not width x height x 4 bytes.
  bool Register(const std::string& name, int width, int height, std::span<const std::uint8_t> rgba,
                glm::vec4 border = glm::vec4(0.0f));
  /// nullptr for a name nobody registered.
  const Sprite* Find(std::string_view name) const;
  std::size_t Count() const { return sprites_.size(); }

  /// The names of the sprites drawn at start-up.
  static const std::vector<std::string>& BuiltinNames();

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  void AddBuiltins();

  std::unordered_map<std::string, Sprite, NameHash, std::equal_to<>> sprites_;
  std::uint64_t nextVersion_ = 1;
};

}  // namespace rv
