#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "OffscreenGl.h"
#include "platform/core/Color.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rv::test {

inline void PrintTo(const Rgba& c, std::ostream* os) {
  *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
inline void PrintTo(const Pixels::Region& r, std::ostream* os) {
  *os << r.count << " px in [" << r.x0 << ", " << r.x1 << ") x [" << r.y0 << ", " << r.y1 << ")";
}

/// Matches pixels within `tolerance` of a colour in every channel but alpha.
inline auto Near(Rgba want, int tolerance = 1) {
  return [want, tolerance](const Rgba& p) {
    return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
           std::abs(p.b - want.b) <= tolerance;
  };
}
inline auto Not(Rgba background) {
  return [background](const Rgba& p) {
    return p.r != background.r || p.g != background.g || p.b != background.b;
  };
}

/// An engine with an empty world, a GL context and a UI renderer drawing from a sprite library of the
/// test's own. A test without a context fails in SetUp with the reason.
class UiDrawTest : public ::testing::Test {
 protected:
  UiDrawTest() { Log::SetStderr(false); }

  void SetUp() override {
    std::string error;
    ASSERT_NE(OffscreenGl::Get(&error), nullptr)
        << "the interface drawing tests need an OpenGL ES 3.0 context: " << error;
    UiRenderer::Settings settings;
    settings.sprites = &sprites;
    renderer = std::make_unique<UiRenderer>(settings);
    ASSERT_TRUE(renderer->Init(&error)) << error;
  }

  void TearDown() override {
    renderer.reset();  // its textures go while their context is still current
    OffscreenGl::Release();
  }

  GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    GameObject* object = engine.world().CreateObject(name);
    object->AddComponent<RectTransform>()->StretchToParent();
    object->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return object;
  }

  /// An element laid out in its parent: anchors, size added to the anchored span, pivot offset.
  GameObject* MakeElement(const std::string& name, GameObject* parent, glm::vec2 anchorMin,
                          glm::vec2 anchorMax, glm::vec2 size = {0.0f, 0.0f},
                          glm::vec2 position = {0.0f, 0.0f}, glm::vec2 pivot = {0.5f, 0.5f}) {
    GameObject* object = engine.world().CreateObject(name, &parent->transform());
    auto* rt = object->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->sizeDelta = size;
    rt->anchoredPosition = position;
    rt->pivot = pivot;
    return object;
  }

  /// An element whose rectangle is the canvas-unit box (x, y)-(x + w, y + h) of its parent.
  GameObject* MakeBox(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
    return MakeElement(name, parent, {0.0f, 0.0f}, {0.0f, 0.0f}, {w, h}, {x, y}, {0.0f, 0.0f});
  }

  Image* Paint(GameObject* object, Color color) {
    auto* image = object->AddComponent<Image>();
    image->color = color;
    return image;
  }

  Text* Label(GameObject* object, const std::string& text, int fontSize, Color color,
              TextAnchor alignment = TextAnchor::MiddleCenter) {
    auto* label = object->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    return label;
  }

  /// Draws the world once over a cleared framebuffer of that size and reads it back.
  Pixels Render(int width, int height, Color background = Color::Black()) {
    RenderTarget target(width, height);
    EXPECT_TRUE(target.Complete()) << "framebuffer " << width << "x" << height << " is incomplete";
    target.Clear(background.r, background.g, background.b, background.a);
    renderer->Draw(engine.world(), width, height);
    return target.Read();
  }

  Engine engine;
  SpriteLibrary sprites;
  std::unique_ptr<UiRenderer> renderer;
};

}  // namespace rv::test
