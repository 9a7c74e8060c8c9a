#pragma once

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Screenshot.h"
#include "platform/window/Window.h"

namespace rv::test {

/// An 8-bit pixel as read back.
struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

/// A colour channel as the framebuffer stores it.
inline int Byte(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

inline Rgb ToRgb(const Color& c) {
  return {Byte(c.r), Byte(c.g), Byte(c.b)};
}

/// Each channel within `tolerance` of the expected colour.
inline ::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance = 2) {
  if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "pixel " << actual << ", expected " << expected << " (+-" << tolerance << ")";
}

/// A quad facing the viewer who sees `right` to the right and `up` upwards, wound clockwise as seen
/// from the front.
inline void AddQuad(Mesh& mesh, glm::vec3 center, glm::vec3 right, glm::vec3 up) {
  const auto base = static_cast<std::uint32_t>(mesh.positions.size());
  mesh.positions.push_back(center - right + up);
  mesh.positions.push_back(center + right + up);
  mesh.positions.push_back(center + right - up);
  mesh.positions.push_back(center - right - up);
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) {
    mesh.indices.push_back(base + i);
  }
}

/// A unit cube about the origin, four vertices a face and no normals (the renderer works them out).
inline std::shared_ptr<Mesh> CubeMesh() {
  auto mesh = std::make_shared<Mesh>("cube");
  const glm::vec3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : axes) {
    const glm::vec3 up = n.y != 0.0f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    AddQuad(*mesh, n * 0.5f, glm::cross(n, up) * 0.5f, up * 0.5f);
  }
  mesh->RecalculateBounds();
  return mesh;
}

/// An offscreen window with its ES 3.0 context, an engine with an empty world, a scene renderer, and
/// a camera at (0, 0, -3) looking along +Z at the origin.
class SceneTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  void SetUp() override {
    Log::SetStderr(false);
    Window::Settings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.offscreen = true;
    settings.vsync = false;
    const std::string error = window.Open(settings);
    ASSERT_TRUE(error.empty()) << "no OpenGL ES 3.0 context could be made offscreen (Mesa's EGL and "
                                  "llvmpipe are needed): "
                               << error;
    std::string why;
    ASSERT_TRUE(renderer.Init(&why)) << why;
    camera = Make("Main Camera")->AddComponent<Camera>();
    camera->transform().SetPosition({0.0f, 0.0f, -3.0f});
  }

  GameObject* Make(std::string name, GameObject* parent = nullptr) {
    return engine.world().CreateObject(std::move(name), parent != nullptr ? &parent->transform() : nullptr);
  }

  /// An object drawing `mesh` with one material per entry of `materials`.
  GameObject* MakeDrawn(std::string name, std::shared_ptr<const Mesh> mesh,
                        std::vector<std::shared_ptr<Material>> materials) {
    GameObject* o = Make(std::move(name));
    o->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    o->AddComponent<MeshRenderer>()->materials = std::move(materials);
    return o;
  }

  GameObject* MakeCube(std::string name, Color color, bool unlit = false) {
    return MakeDrawn(std::move(name), CubeMesh(), {Material::Create("paint", color, unlit)});
  }

  /// Renders a frame and keeps its pixels; no GL error may come of it.
  void Render() {
    renderer.Render(engine.world(), kWidth, kHeight);
    pixels = Screenshot::ReadPixels(kWidth, kHeight);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  /// The pixel `x` from the left and `y` from the top of the last rendered frame.
  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  Rgb Centre() const { return At(kWidth / 2, kHeight / 2); }

  // Declared in this order so that the renderer goes first, while the context is still there.
  Window window;
  Engine engine;
  SceneRenderer renderer;
  Camera* camera = nullptr;
  std::vector<std::uint8_t> pixels;
};

}  // namespace rv::test
