#include "platform/render/SpriteLibrary.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Log.h"

namespace rv {

namespace {

// The built-in sprites are drawn from signed distances (negative inside, in texels), which gives every
// edge the same one-texel antialiasing whatever the shape.

float Circle(glm::vec2 p, glm::vec2 centre, float radius) {
  return glm::length(p - centre) - radius;
}

float RoundedBox(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float radius) {
  const glm::vec2 q = glm::abs(p - centre) - (half - glm::vec2(radius));
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Capsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float radius) {
  const glm::vec2 pa = p - a;
  const glm::vec2 ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - radius;
}

// Any simple polygon: the distance to its nearest edge, negative when an even-odd crossing count says
// the point is inside.
float Polygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float sign = 1.0f;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const glm::vec2 e = v[j] - v[i];
    const glm::vec2 w = p - v[i];
    const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= v[i].y;
    const bool c2 = p.y < v[j].y;
    const bool c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
      sign = -sign;
    }
  }
  return sign * std::sqrt(d);
}

float Coverage(float distance, float softness = 1.0f) {
  return std::clamp(0.5f - distance / softness, 0.0f, 1.0f);
}

std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Fills a size x size sprite from `shade`, which gives the grey level and the alpha at a texel centre
// (x right, y down, in texels).
template <class Shade>
std::vector<std::uint8_t> Paint(int size, Shade shade) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const glm::vec2 la = shade(glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
      std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      px[0] = px[1] = px[2] = Byte(la.x);
      px[3] = Byte(la.y);
    }
  }
  return rgba;
}

// White where `distance` is negative.
template <class Distance>
std::vector<std::uint8_t> PaintShape(int size, Distance distance, float softness = 1.0f) {
  return Paint(size, [&](glm::vec2 p) { return glm::vec2(1.0f, Coverage(distance(p), softness)); });
}

}  // namespace

SpriteLibrary::SpriteLibrary() {
  AddBuiltins();
}

SpriteLibrary& SpriteLibrary::Shared() {
  static SpriteLibrary library;
  return library;
}

const std::vector<std::string>& SpriteLibrary::BuiltinNames() {
  static const std::vector<std::string> names{"circle", "ring",  "rounded", "arrow", "wheel",
                                              "lamp",   "pause", "chevron", "tick"};
  return names;
}

bool SpriteLibrary::Register(const std::string& name, int width, int height,
                             std::span<const std::uint8_t> rgba, glm::vec4 border) {
  std::string why;
  if (name.empty()) {
    why = "it has no name";
  } else if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    why = "its size " + std::to_string(width) + "x" + std::to_string(height) + " is not 1 to " +
          std::to_string(kMaxSide) + " a side";
  } else if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    why = "it has " + std::to_string(rgba.size()) + " bytes of pixels, not " + std::to_string(width) + "x" +
          std::to_string(height) + "x4";
  }
  if (!why.empty()) {
    Log::Error("SpriteLibrary: sprite '" + name + "' refused: " + why);
    return false;
  }
  Sprite& sprite = sprites_[name];
  sprite.width = width;
  sprite.height = height;
  sprite.rgba.assign(rgba.begin(), rgba.end());
  // A border wider than the sprite would fold the nine slices over each other.
  sprite.border = glm::clamp(border, glm::vec4(0.0f),
                             glm::vec4(static_cast<float>(width), static_cast<float>(height),
                                       static_cast<float>(width), static_cast<float>(height)));
  sprite.version = nextVersion_++;
  return true;
}

const SpriteLibrary::Sprite* SpriteLibrary::Find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it != sprites_.end() ? &it->second : nullptr;
}

void SpriteLibrary::AddBuiltins() {
  // Shapes keep a texel or two clear of the sprite's edge, so that filtering never clips them.
  const glm::vec2 c128(64.0f);
  Register("circle", 128, 128, PaintShape(128, [&](glm::vec2 p) { return Circle(p, c128, 62.0f); }));
  Register("ring", 128, 128,
           PaintShape(128, [&](glm::vec2 p) { return std::abs(glm::length(p - c128) - 55.0f) - 7.0f; }));
  // The corners of a 64-texel square with a 20-texel radius; the 24-texel border keeps them round on a
  // button of any shape. The wider antialiasing gives the soft edge.
  Register(
      "rounded", 64, 64,
      PaintShape(
          64, [](glm::vec2 p) { return RoundedBox(p, glm::vec2(32.0f), glm::vec2(31.0f), 20.0f); }, 2.0f),
      glm::vec4(24.0f));

  const std::vector<glm::vec2> arrow{{64, 6}, {120, 64}, {86, 64}, {86, 122}, {42, 122}, {42, 64}, {8, 64}};
  Register("arrow", 128, 128, PaintShape(128, [&](glm::vec2 p) { return Polygon(p, arrow); }));

  const glm::vec2 c256(128.0f);
  Register("wheel", 256, 256, PaintShape(256, [&](glm::vec2 p) {
             const float rim = std::abs(glm::length(p - c256) - 106.0f) - 16.0f;
             const float hub = Circle(p, c256, 28.0f);
             const float left = Capsule(p, c256, {30.0f, 138.0f}, 12.0f);
             const float right = Capsule(p, c256, {226.0f, 138.0f}, 12.0f);
             const float down = Capsule(p, c256, {128.0f, 226.0f}, 12.0f);
             return std::min({rim, hub, left, right, down});
           }));

  Register("lamp", 128, 128, Paint(128, [&](glm::vec2 p) {
             const float r = glm::length(p - c128);
             // The glass is brightest at its centre; the rim is a dark band that an image's colour
             // only darkens, so an unlit lamp still reads as a lamp.
             const float glass = 1.0f - 0.22f * (r / 48.0f) * (r / 48.0f);
             const float grey = glm::mix(0.28f, glass, Coverage(r - 48.0f));
             return glm::vec2(grey, Coverage(r - 62.0f));
           }));

  Register("pause", 128, 128, PaintShape(128, [](glm::vec2 p) {
             return std::min(RoundedBox(p, {40.0f, 64.0f}, {18.0f, 52.0f}, 3.0f),
                             RoundedBox(p, {88.0f, 64.0f}, {18.0f, 52.0f}, 3.0f));
           }));

  const std::vector<glm::vec2> chevron{{64, 14}, {122, 72}, {100, 94}, {64, 58}, {28, 94}, {6, 72}};
  Register("chevron", 128, 128, PaintShape(128, [&](glm::vec2 p) { return Polygon(p, chevron); }));

  // A check mark: a short stroke down to the corner and a long one up to the right.
  const std::vector<glm::vec2> tick{{8, 70}, {30, 48}, {50, 68}, {98, 20}, {120, 42}, {50, 112}};
  Register("tick", 128, 128, PaintShape(128, [&](glm::vec2 p) { return Polygon(p, tick); }));
}

}  // namespace rv
