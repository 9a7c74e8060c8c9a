// Drawing a race-sized scene at 1280x720 on the offscreen context (Mesa's llvmpipe where there is no
// GPU): 20 low-poly cars (body with paint, glass and trim sub-meshes, four wheels each) on a ring
// road with barriers and a few hundred pieces of scenery, about 30k triangles of static geometry,
// seen from a chase camera, with a minimap camera in a corner drawing its own layer (a flat ring and
// a marker per car). A frame here is the whole frame the
// player waits for: prepare, submit, and the rasteriser finishing (glFinish).
//
//   taskset -c 0,1 build-a/bench/bench_render --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true   (one command line)

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SceneRenderer.h"
#include "platform/window/Window.h"

namespace rv {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kCars = 20;
constexpr float kTrackRadius = 150.0f;
constexpr float kPi = 3.14159265f;

void AddQuad(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (const glm::vec3& p : {a, b, c, d}) {
    m.positions.push_back(p);
  }
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) {
    m.indices.push_back(base + i);
  }
}

/// A box of 12 triangles, faces clockwise seen from outside.
void AddBox(Mesh& m, glm::vec3 c, glm::vec3 h) {
  const glm::vec3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : axes) {
    const glm::vec3 up = n.y != 0.0f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::vec3 r = glm::cross(n, up) * h;
    const glm::vec3 u = up * h;
    const glm::vec3 f = c + n * h;
    AddQuad(m, f - r + u, f + r + u, f + r - u, f - r - u);
  }
}

/// A cylinder along X (a wheel) of `sides` sides: 4 triangles a side.
void AddWheel(Mesh& m, float radius, float width, int sides) {
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
    const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
    const glm::vec3 p0(0, std::sin(a0) * radius, std::cos(a0) * radius);
    const glm::vec3 p1(0, std::sin(a1) * radius, std::cos(a1) * radius);
    const glm::vec3 w(width * 0.5f, 0, 0);
    AddQuad(m, p0 - w, p0 + w, p1 + w, p1 - w);
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (const glm::vec3& p : {glm::vec3(w), p1 + w, p0 + w, -w, p0 - w, p1 - w}) {
      m.positions.push_back(p);
    }
    for (std::uint32_t k = 0; k < 6; ++k) {
      m.indices.push_back(base + k);
    }
  }
}

/// A car body of about 250 triangles in three sub-meshes: paint, glass, trim.
std::shared_ptr<Mesh> CarBody() {
  Mesh paint;
  AddBox(paint, {0, 0.55f, 0}, {0.9f, 0.3f, 2.1f});
  AddBox(paint, {0, 0.95f, -0.2f}, {0.8f, 0.25f, 1.1f});
  for (int i = 0; i < 10; ++i) {  // bevels and panels
    const float z = -1.8f + 0.4f * static_cast<float>(i);
    AddBox(paint, {0.92f, 0.5f, z}, {0.02f, 0.1f, 0.18f});
    AddBox(paint, {-0.92f, 0.5f, z}, {0.02f, 0.1f, 0.18f});
  }
  Mesh glass;
  AddBox(glass, {0, 1.0f, 0.85f}, {0.75f, 0.18f, 0.05f});
  AddBox(glass, {0, 1.0f, -1.25f}, {0.75f, 0.18f, 0.05f});
  AddBox(glass, {0.81f, 1.0f, -0.2f}, {0.01f, 0.18f, 0.9f});
  AddBox(glass, {-0.81f, 1.0f, -0.2f}, {0.01f, 0.18f, 0.9f});
  Mesh trim;
  AddBox(trim, {0, 0.3f, 2.1f}, {0.95f, 0.1f, 0.08f});
  AddBox(trim, {0, 0.3f, -2.1f}, {0.95f, 0.1f, 0.08f});
  AddBox(trim, {0.6f, 0.6f, 2.12f}, {0.15f, 0.06f, 0.02f});
  AddBox(trim, {-0.6f, 0.6f, 2.12f}, {0.15f, 0.06f, 0.02f});
  auto body = std::make_shared<Mesh>("car body");
  body->AppendSubMesh(paint);
  body->AppendSubMesh(glass);
  body->AppendSubMesh(trim);
  return body;
}

std::shared_ptr<Mesh> WheelMesh() {
  auto wheel = std::make_shared<Mesh>("wheel");
  AddWheel(*wheel, 0.35f, 0.25f, 10);
  wheel->RecalculateBounds();
  return wheel;
}

/// One stretch of ring road between two angles: a strip of `steps` quads with kerbs.
std::shared_ptr<Mesh> RoadSegment(float a0, float a1, int steps) {
  auto road = std::make_shared<Mesh>("road");
  auto at = [](float a, float r) { return glm::vec3(std::cos(a) * r, 0.0f, std::sin(a) * r); };
  for (int i = 0; i < steps; ++i) {
    const float s0 = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
    const float s1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(steps);
    for (int lane = 0; lane < 6; ++lane) {
      const float r0 = kTrackRadius - 9.0f + 3.0f * static_cast<float>(lane);
      const float r1 = r0 + 3.0f;
      // Clockwise seen from above: along the inner edge, then back along the outer one.
      AddQuad(*road, at(s0, r0), at(s1, r0), at(s1, r1), at(s0, r1));
    }
  }
  road->RecalculateBounds();
  return road;
}

struct RaceScene {
  RaceScene() {
    Log::SetStderr(false);
    Window::Settings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.offscreen = true;
    settings.vsync = false;
    error = window.Open(settings);
    if (!error.empty() || !renderer.Init(&error)) {
      return;
    }
    World& w = engine.world();
    w.CreateObject("RenderSettings")->AddComponent<RenderSettings>();
    GameObject* sun = w.CreateObject("Sun");
    sun->AddComponent<Light>();
    sun->transform().SetEulerAngles({50.0f, -30.0f, 0.0f});

    auto asphalt = Material::Create("asphalt", {0.3f, 0.3f, 0.32f, 1.0f});
    auto barrier = Material::Create("barrier", {0.9f, 0.9f, 0.9f, 1.0f});
    auto leaves = Material::Create("leaves", {0.2f, 0.55f, 0.25f, 1.0f});
    auto rock = Material::Create("rock", {0.5f, 0.45f, 0.4f, 1.0f});
    auto glass = Material::Create("glass", {0.2f, 0.25f, 0.3f, 0.7f});
    auto trim = Material::Create("trim", {0.1f, 0.1f, 0.1f, 1.0f});
    auto tyre = Material::Create("tyre", {0.08f, 0.08f, 0.08f, 1.0f});

    // The road: 40 stretches of 30 x 6 quads (360 triangles each, 14.4k in all).
    constexpr int kSegments = 40;
    for (int s = 0; s < kSegments; ++s) {
      const float a0 = 2.0f * kPi * static_cast<float>(s) / kSegments;
      const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / kSegments;
      Static("Road", RoadSegment(a0, a1, 30), asphalt);
    }
    // Barriers both sides: 160 posts-and-rails of 5 boxes (60 triangles each, 9.6k in all).
    auto rail = std::make_shared<Mesh>("barrier");
    for (int k = 0; k < 4; ++k) {
      AddBox(*rail, {0, 0.4f, -2.4f + 1.6f * static_cast<float>(k)}, {0.1f, 0.4f, 0.1f});
    }
    AddBox(*rail, {0, 0.7f, 0}, {0.05f, 0.1f, 2.5f});
    rail->RecalculateBounds();
    for (int i = 0; i < 160; ++i) {
      const int pair = i / 2;  // one each side of the road
      const float a = 2.0f * kPi * static_cast<float>(pair) / 80.0f;
      const float r = kTrackRadius + ((i % 2) != 0 ? 10.0f : -10.0f);
      GameObject* o = Static("Barrier", rail, barrier);
      o->transform().SetPosition({std::cos(a) * r, 0, std::sin(a) * r});
      o->transform().SetEulerAngles({0, -glm::degrees(a), 0});
    }
    // Scenery: 300 trees and rocks of about 20 triangles (6k in all).
    auto tree = std::make_shared<Mesh>("tree");
    AddBox(*tree, {0, 1.0f, 0}, {0.2f, 1.0f, 0.2f});
    AddBox(*tree, {0, 3.0f, 0}, {1.2f, 1.2f, 1.2f});
    tree->RecalculateBounds();
    auto stone = std::make_shared<Mesh>("rock");
    AddBox(*stone, {0, 0.5f, 0}, {1.0f, 0.5f, 0.8f});
    AddBox(*stone, {0.3f, 1.1f, 0.1f}, {0.5f, 0.3f, 0.4f});
    stone->RecalculateBounds();
    for (int i = 0; i < 300; ++i) {
      const float a = 2.0f * kPi * static_cast<float>(i) / 300.0f;
      const float r =
          kTrackRadius + ((i % 2) != 0 ? 1.0f : -1.0f) * (20.0f + static_cast<float>((i * 37) % 60));
      GameObject* o = (i % 3) != 0 ? Static("Tree", tree, leaves) : Static("Rock", stone, rock);
      o->transform().SetPosition({std::cos(a) * r, 0, std::sin(a) * r});
    }

    // The cars, strung along the first quarter of the ring.
    auto body = CarBody();
    auto wheel = WheelMesh();
    for (int i = 0; i < kCars; ++i) {
      GameObject* car = w.CreateObject("Car" + std::to_string(i));
      car->AddComponent<MeshFilter>()->mesh = body;
      auto paint = Material::Create("paint", {0.2f + 0.04f * static_cast<float>(i), 0.3f, 0.8f, 1.0f});
      car->AddComponent<MeshRenderer>()->materials = {paint, glass, trim};
      for (int k = 0; k < 4; ++k) {
        GameObject* wh = w.CreateObject("Wheel", &car->transform());
        wh->AddComponent<MeshFilter>()->mesh = wheel;
        wh->AddComponent<MeshRenderer>()->SetMaterial(tyre);
        wh->transform().SetLocalPosition({(k % 2) != 0 ? 0.85f : -0.85f, 0.35f, k < 2 ? 1.4f : -1.4f});
      }
      cars.push_back(car);
    }
    // What the minimap shows: the ring flat and unlit, and a marker over each car.
    auto mapRoad = Material::Create("map road", {0.9f, 0.9f, 0.9f, 1.0f}, true);
    auto marker = Material::Create("marker", {1.0f, 0.8f, 0.1f, 1.0f}, true);
    auto ring = std::make_shared<Mesh>("map ring");
    for (int i = 0; i < 64; ++i) {
      const float a0 = 2.0f * kPi * static_cast<float>(i) / 64.0f;
      const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / 64.0f;
      auto at = [](float a, float r) { return glm::vec3(std::cos(a) * r, 0.0f, std::sin(a) * r); };
      AddQuad(*ring, at(a0, kTrackRadius - 6), at(a1, kTrackRadius - 6), at(a1, kTrackRadius + 6),
              at(a0, kTrackRadius + 6));
    }
    ring->RecalculateBounds();
    Static("MapRing", ring, mapRoad)->SetLayer(Layers::kMiniMap);
    auto dot = std::make_shared<Mesh>("marker");
    AddQuad(*dot, {-3, 0, -3}, {-3, 0, 3}, {3, 0, 3}, {3, 0, -3});
    dot->RecalculateBounds();
    for (GameObject* car : cars) {
      GameObject* m = engine.world().CreateObject("Marker", &car->transform());
      m->AddComponent<MeshFilter>()->mesh = dot;
      m->AddComponent<MeshRenderer>()->SetMaterial(marker);
      m->transform().SetLocalPosition({0, 5.0f, 0});
      m->SetLayer(Layers::kMiniMap);
    }
    PlaceCars(0.0f);

    GameObject* chase = w.CreateObject("Main Camera");
    chase->SetTag("MainCamera");
    chaseCamera = chase->AddComponent<Camera>();
    chaseCamera->farClipPlane = 400.0f;
    chaseCamera->cullingMask = ~Layers::Mask(Layers::kMiniMap);
    GameObject* map = w.CreateObject("Minimap camera");
    auto* minimap = map->AddComponent<Camera>();
    minimap->orthographic = true;
    minimap->orthographicSize = kTrackRadius + 20.0f;
    minimap->rect = {0.78f, 0.02f, 0.2f, 0.3f};
    minimap->depth = 1.0f;
    minimap->clearFlags = Camera::ClearFlags::SolidColor;
    map->transform().SetPosition({0, 300.0f, 0});
    map->transform().SetEulerAngles({90.0f, 0, 0});
    minimap->farClipPlane = 400.0f;
    minimap->cullingMask = Layers::Mask(Layers::kMiniMap);
    PlaceCamera();
  }

  GameObject* Static(const char* name, std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material) {
    GameObject* o = engine.world().CreateObject(name);
    o->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    o->AddComponent<MeshRenderer>()->SetMaterial(std::move(material));
    return o;
  }

  /// Cars 8 m apart along the ring, moved on by `advance` radians, as if driving.
  void PlaceCars(float advance) {
    for (int i = 0; i < kCars; ++i) {
      const float a = advance + 0.055f * static_cast<float>(i);
      const float r = kTrackRadius + ((i % 2) != 0 ? 3.0f : -3.0f);
      cars[static_cast<std::size_t>(i)]->transform().SetPosition({std::cos(a) * r, 0, std::sin(a) * r});
      // Facing along the ring (anticlockwise seen from above is towards larger angles).
      cars[static_cast<std::size_t>(i)]->transform().SetEulerAngles({0, -glm::degrees(a), 0});
    }
  }

  /// Behind and above the last car, looking along its way.
  void PlaceCamera() {
    const Transform& last = cars.front()->transform();
    chaseCamera->transform().SetPosition(last.Position() - last.Forward() * 7.0f + glm::vec3(0, 3.0f, 0));
    chaseCamera->transform().LookAt(last.Position() + last.Forward() * 10.0f);
  }

  void Move(float advance) {
    PlaceCars(advance);
    PlaceCamera();
  }

  int StaticTriangles() {
    int n = 0;
    for (const GameObject* o : engine.world().Objects()) {
      if (o->Name() == "Road" || o->Name() == "Barrier" || o->Name() == "Tree" || o->Name() == "Rock") {
        n += static_cast<int>(o->GetComponent<MeshFilter>()->mesh->TriangleCount());
      }
    }
    return n;
  }

  // The renderer goes before the window, while its context is still there.
  Window window;
  std::string error;
  Engine engine;
  SceneRenderer renderer;
  std::vector<GameObject*> cars;
  Camera* chaseCamera = nullptr;
};

/// The whole frame: the scene prepared and submitted, and the rasteriser done with it.
void BM_RenderRaceScene(benchmark::State& state) {
  RaceScene scene;
  if (!scene.error.empty()) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  float advance = 0.0f;
  double prepare = 0.0;
  double submit = 0.0;
  double triangles = 0.0;
  double drawCalls = 0.0;
  for (auto _ : state) {
    advance += 0.002f;
    scene.Move(advance);
    scene.renderer.Render(scene.engine.world(), kWidth, kHeight);
    scene.window.SwapBuffers();
    glFinish();
    const RenderStats& s = scene.renderer.Stats();
    prepare += s.prepareMs;
    submit += s.submitMs;
    triangles += s.triangles;
    drawCalls += s.drawCalls;
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["prepare_ms"] = prepare / frames;
  state.counters["submit_ms"] = submit / frames;
  state.counters["triangles_drawn"] = triangles / frames;
  state.counters["draw_calls"] = drawCalls / frames;
  state.counters["static_triangles"] = scene.StaticTriangles();
}
BENCHMARK(BM_RenderRaceScene)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

/// The CPU half alone: walking the world, culling for both cameras, building and sorting the list.
void BM_PrepareRaceScene(benchmark::State& state) {
  RaceScene scene;
  if (!scene.error.empty()) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  scene.renderer.Render(scene.engine.world(), kWidth, kHeight);  // every mesh uploaded
  float advance = 0.0f;
  for (auto _ : state) {
    advance += 0.002f;
    scene.Move(advance);
    scene.renderer.Prepare(scene.engine.world(), kWidth, kHeight);
  }
  scene.renderer.Submit();
  state.counters["objects"] = static_cast<double>(scene.engine.world().ObjectCount());
}
BENCHMARK(BM_PrepareRaceScene)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rv
