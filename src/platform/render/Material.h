#pragma once

#include <memory>
#include <string>

#include "platform/core/Color.h"

namespace rv {

/// How a surface looks: a main colour (the paint of a car body is one material's colour) and whether
/// light shades it. Materials are shared by pointer: changing `color` changes every renderer that
/// holds this material, so content gives each car its own.
struct Material {
  std::string name;
  Color color = Color::White();
  /// Drawn at full colour whatever the light (the minimap's road, signs, lamps).
  bool unlit = false;
  /// Added to the lit colour: lamps and the finish banner glow a little at dusk.
  float emission = 0.0f;

  static std::shared_ptr<Material> Create(std::string name, Color color, bool unlit = false) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->unlit = unlit;
    return m;
  }
};

}  // namespace rv
