#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "garage/CarID.h"
#include "garage/GenericPaintable.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/MeshRenderer.h"
#include "progress/ProgressKeys.h"

namespace rv::garage::test {

/// An engine with an in-memory store, and car bodies made the way the race cars' bodies are: a
/// renderer whose materials are the body's own, the paint first.
class PaintTest : public ::testing::Test {
 protected:
  static constexpr Color kAuthored{0.2f, 0.3f, 0.4f, 1.0f};

  PaintTest() {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store);
  }
  ~PaintTest() override { PlayerPrefs::SetStore(nullptr); }

  /// A body with `materials` materials of its own, each authored kAuthored; carId "" means no CarID.
  GameObject* MakeBody(const std::string& name, const std::string& carId, int materials = 2) {
    GameObject* body = engine.world().CreateObject(name);
    auto* renderer = body->AddComponent<MeshRenderer>();
    for (int i = 0; i < materials; ++i) {
      renderer->materials.push_back(Material::Create(name + "Material" + std::to_string(i), kAuthored));
    }
    if (!carId.empty()) {
      body->AddComponent<CarID>()->carID = carId;
    }
    return body;
  }
  static Color MaterialColor(const GameObject& body, int index) {
    return body.GetComponent<MeshRenderer>()->materials[static_cast<std::size_t>(index)]->color;
  }
  static void SaveColor(const std::string& carId, float r, float g, float b) {
    const auto keys = progress::ColorKeys(carId);
    keys[0].Set(r);
    keys[1].Set(g);
    keys[2].Set(b);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(1.0 / 64.0);
    }
  }

  PreferenceStore store{""};
  Engine engine;
};

}  // namespace rv::garage::test
