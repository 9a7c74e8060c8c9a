#include "platform/render/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuMeshCache.h"
#include "platform/render/GraphicsQuality.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShaderProgram.h"
#include "platform/sdl/SdlLibrary.h"

namespace rv {

namespace {

constexpr int kMaxLights = 4;

// Lighting is worked out per vertex: faces are flat, so every corner of a face gets the same light
// and the fragment stage only adds the fog (per pixel, as long road triangles need).
const char* const kSceneVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;

uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec3 uCameraPosition;
uniform vec4 uColor;
uniform float uUnlit;
uniform float uEmission;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDirection[4];
uniform vec3 uLightColor[4];

out vec4 vColor;
out vec3 vFromCamera;

void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  gl_Position = uViewProjection * world;
  vec4 base = uColor * aColor;
  vec3 n = normalize(uNormalMatrix * aNormal);
  vec3 light = uAmbient;
  for (int i = 0; i < uLightCount; ++i) {
    light += uLightColor[i] * max(dot(n, -uLightDirection[i]), 0.0);
  }
  vec3 shaded = mix(base.rgb * light, base.rgb, uUnlit);
  vColor = vec4(shaded + base.rgb * uEmission, base.a);
  vFromCamera = world.xyz - uCameraPosition;
}
)";

const char* const kSceneFragmentShader = R"(#version 300 es
precision highp float;
in vec4 vColor;
in vec3 vFromCamera;

uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogScale;
uniform float uFogWeight;

out vec4 fragColor;

void main() {
  float fog = clamp((length(vFromCamera) - uFogStart) * uFogScale, 0.0, 1.0) * uFogWeight;
  fragColor = vec4(mix(clamp(vColor.rgb, 0.0, 1.0), uFogColor, fog), clamp(vColor.a, 0.0, 1.0));
}
)";

// One triangle over the whole viewport; each corner carries its view ray so that the gradient
// follows the horizon when the camera pitches.
const char* const kSkyVertexShader = R"(#version 300 es
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
out vec3 vDirection;

void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vDirection = uForward + uRight * p.x + uUp * p.y;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The horizon colour at and below the horizon, the top colour from about 24 degrees up.
const char* const kSkyFragmentShader = R"(#version 300 es
precision highp float;
in vec3 vDirection;
uniform vec3 uHorizon;
uniform vec3 uTop;
out vec4 fragColor;

void main() {
  float t = clamp(normalize(vDirection).y * 2.5, 0.0, 1.0);
  fragColor = vec4(mix(uHorizon, uTop, t), 1.0);
}
)";

// The 3D view drawn at a lower resolution, stretched over the whole drawable: one triangle, each
// pixel taking the nearest four texels of the view blended.
const char* const kCompositeVertexShader = R"(#version 300 es
out vec2 vTexel;

void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vTexel = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kCompositeFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vTexel;
uniform sampler2D uView;
out vec4 fragColor;

void main() {
  fragColor = vec4(texture(uView, vTexel).rgb, 1.0);
}
)";

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// The six planes of a view-projection (clip-space) volume; a box is outside when it lies wholly
/// behind one of them.
struct Frustum {
  std::array<glm::vec4, 6> planes;

  explicit Frustum(const glm::mat4& m) {
    const glm::vec4 r0 = glm::row(m, 0);
    const glm::vec4 r1 = glm::row(m, 1);
    const glm::vec4 r2 = glm::row(m, 2);
    const glm::vec4 r3 = glm::row(m, 3);
    planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  }

  bool Intersects(const glm::vec3& center, const glm::vec3& extent) const {
    for (const glm::vec4& p : planes) {
      const glm::vec3 n(p);
      if (glm::dot(n, center) + p.w + glm::dot(glm::abs(n), extent) < 0.0f) {
        return false;
      }
    }
    return true;
  }
};

struct SceneLook {
  Color skyTop;
  Color skyHorizon;
  Color ambient;
  Color fogColor;
  float fogStart = 0.0f;
  float fogEnd = 0.0f;
};

SceneLook LookOf(const RenderSettings& s) {
  return {s.skyTop, s.skyHorizon, s.ambient, s.fogColor, s.fogStart, s.fogEnd};
}

struct LightState {
  glm::vec3 direction{0.0f, -1.0f, 0.0f};
  glm::vec3 color{1.0f};
};

/// An object that may be drawn this frame, with what every camera's culling and drawing needs.
struct ObjectState {
  glm::mat4 model{1.0f};
  glm::mat3 normalMatrix{1.0f};
  glm::vec3 center{0.0f};
  glm::vec3 extent{0.0f};
  const GpuMesh* mesh = nullptr;
  const MeshRenderer* renderer = nullptr;
  int layer = 0;
  bool mirrored = false;
};

/// One sub-mesh with its material as it was when the frame was prepared.
struct DrawItem {
  const GpuMesh* mesh = nullptr;
  std::uintptr_t materialKey = 0;
  Color color;
  float emission = 0.0f;
  bool unlit = false;
  bool transparent = false;
  bool mirrored = false;
  float distance = 0.0f;  // squared, from the camera to the bounds' centre (see-through) or far corner
  std::uint32_t object = 0;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

/// A viewport (fractions of the drawable) in whole pixels of a drawable of that size.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  PixelRect(const Camera::ViewportRect& rect, int drawableWidth, int drawableHeight) {
    auto edge = [](float fraction, int size) {
      return static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * static_cast<float>(size)));
    };
    x = edge(rect.x, drawableWidth);
    y = edge(rect.y, drawableHeight);
    width = edge(rect.x + rect.width, drawableWidth) - x;
    height = edge(rect.y + rect.height, drawableHeight) - y;
  }
  bool Whole(int drawableWidth, int drawableHeight) const {
    return x == 0 && y == 0 && width == drawableWidth && height == drawableHeight;
  }
};

struct CameraPass {
  Camera::ViewportRect rect;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  Camera::ClearFlags clear = Camera::ClearFlags::Skybox;
  Color background;
  glm::mat4 viewProjection{1.0f};
  glm::vec3 position{0.0f};
  glm::vec3 skyForward{0.0f, 0.0f, 1.0f};
  glm::vec3 skyRight{0.0f};
  glm::vec3 skyUp{0.0f};
  bool orthographic = false;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t opaqueEnd = 0;  // the first see-through item
  /// Drawn into the lower-resolution view rather than straight into the drawable.
  bool scaled = false;
};

// One way of drawing the warm-up goes through: the sky, the opaque or the see-through surfaces
// (both windings, as mirrored objects flip them), or the lower-resolution view stretched over the
// drawable; into the view or straight into the drawable.
enum class WarmDraw { Sky, Opaque, SeeThrough, Composite };

struct WarmStep {
  WarmDraw draw = WarmDraw::Sky;
  bool intoView = false;
};

// A missing material shows as loud magenta, so the gap is seen rather than silently skipped.
constexpr Color kMissingMaterial{1.0f, 0.0f, 1.0f, 1.0f};

}  // namespace

struct SceneRenderer::Impl {
  GpuMeshCache meshes;
  void* context = nullptr;  // the SDL context the GL objects belong to
  GLuint sceneProgram = 0;
  GLuint skyProgram = 0;
  GLuint skyVao = 0;  // no attributes: also the composite's
  GLuint compositeProgram = 0;
  GLint compositeView = -1;

  // The lower-resolution 3D view, made at the first frame that needs it and again when its size
  // changes.
  GLuint viewFbo = 0;
  GLuint viewColor = 0;
  GLuint viewDepth = 0;
  int viewWidth = 0;
  int viewHeight = 0;
  std::pair<int, int> viewFor{0, 0};  // the drawable's size it was made for (its filter depends on it)
  bool viewBroken = false;  // the driver refused it: the frame is drawn at full size instead

  // The warm-up (WarmUpStep): a mesh of one triangle each way round, what it was last done for
  // (drawable and view sizes) and how far it got.
  std::shared_ptr<Mesh> warmMesh;
  std::array<int, 4> warmedFor{};
  std::size_t warmNext = 0;

  GraphicsQuality quality;

  struct SceneUniforms {
    GLint viewProjection, model, normalMatrix, cameraPosition, color, unlit, emission, ambient, lightCount,
        lightDirection, lightColor, fogColor, fogStart, fogScale, fogWeight;
  } u{};
  struct SkyUniforms {
    GLint forward, right, up, horizon, top;
  } sky{};

  // The prepared frame.
  int width = 0;
  int height = 0;
  bool prepared = false;
  SceneLook look;
  std::vector<LightState> lights;
  std::vector<ObjectState> objects;
  std::vector<CameraPass> passes;
  std::vector<DrawItem> items;
  RenderStats stats;

  void Release();
  void ReleaseView();
  /// Binds the lower-resolution view at that size (made or remade as needed); false when the driver
  /// cannot make it.
  bool BindView(int viewW, int viewH);
  void Composite(GLuint drawable) const;
  void LeaveState(GLuint drawable) const;
  void DrawPass(const CameraPass& pass, int drawableWidth, int drawableHeight);
  void DrawSky(const CameraPass& pass) const;
  void DrawItems(const CameraPass& pass, std::size_t from, std::size_t to);
  /// What a warm-up is done for: the drawable's size and the view's (0 x 0 when drawn at full size).
  std::array<int, 4> WarmKey(int drawableWidth, int drawableHeight) const;
  void WarmUpDraw(const WarmStep& step, GLuint drawable, int viewW, int viewH);
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}

SceneRenderer::~SceneRenderer() {
  impl_->Release();
}

void SceneRenderer::Impl::Release() {
  if (context == nullptr) {
    return;
  }
  // GL objects die with their context; deleting them from another context would hit its names.
  if (CurrentGlContext() == context) {
    meshes.Clear();
    ReleaseView();
    glDeleteProgram(sceneProgram);
    glDeleteProgram(skyProgram);
    glDeleteProgram(compositeProgram);
    glDeleteVertexArrays(1, &skyVao);
  } else {
    meshes.Abandon();
  }
  sceneProgram = skyProgram = compositeProgram = skyVao = 0;
  viewFbo = viewColor = viewDepth = 0;
  viewWidth = viewHeight = 0;
  warmMesh.reset();
  warmedFor = {};
  warmNext = 0;
  context = nullptr;
}

void SceneRenderer::Impl::ReleaseView() {
  glDeleteFramebuffers(1, &viewFbo);
  glDeleteTextures(1, &viewColor);
  glDeleteRenderbuffers(1, &viewDepth);
  viewFbo = viewColor = viewDepth = 0;
  viewWidth = viewHeight = 0;
}

bool SceneRenderer::Impl::BindView(int viewW, int viewH) {
  if (viewBroken) {
    return false;
  }
  if (viewFbo != 0 && viewWidth == viewW && viewHeight == viewH && viewFor == std::pair(width, height)) {
    glBindFramebuffer(GL_FRAMEBUFFER, viewFbo);
    return true;
  }
  ReleaseView();
  glGenTextures(1, &viewColor);
  glBindTexture(GL_TEXTURE_2D, viewColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, viewW, viewH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Exactly half the size each way, every view pixel covers two by two of the drawable's and is
  // shown as it is, sharp; any other ratio is blended from the nearest four. (Blending costs a
  // software rasteriser about twice as much over the whole screen, more than half the view saves.)
  const GLint filter = viewW * 2 == width && viewH * 2 == height ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenRenderbuffers(1, &viewDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, viewDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, viewW, viewH);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &viewFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, viewFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, viewColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, viewDepth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    ReleaseView();
    viewBroken = true;
    return false;
  }
  viewWidth = viewW;
  viewHeight = viewH;
  viewFor = {width, height};
  return true;
}

void SceneRenderer::Impl::Composite(GLuint drawable) const {
  glBindFramebuffer(GL_FRAMEBUFFER, drawable);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  // Every colour pixel is written over and the drawable's depth is never read (a camera drawn at
  // full size afterwards clears its own part): nothing of it needs clearing, and a tiled GPU is told
  // it need not load the window's depth either.
  if (drawable == 0) {
    const GLenum unused[] = {GL_DEPTH, GL_STENCIL};
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, unused);
  }
  glUseProgram(compositeProgram);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, viewColor);
  glUniform1i(compositeView, 0);
  glBindVertexArray(skyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindTexture(GL_TEXTURE_2D, 0);
}

bool SceneRenderer::Init(std::string* error) {
  Impl& m = *impl_;
  m.Release();
  void* context = CurrentGlContext();
  if (context == nullptr) {
    if (error != nullptr) {
      *error = "no OpenGL ES context is current";
    }
    return false;
  }
  m.sceneProgram = ShaderProgram::Build(kSceneVertexShader, kSceneFragmentShader, "scene", error);
  m.skyProgram =
      m.sceneProgram != 0 ? ShaderProgram::Build(kSkyVertexShader, kSkyFragmentShader, "sky", error) : 0;
  m.compositeProgram =
      m.skyProgram != 0
          ? ShaderProgram::Build(kCompositeVertexShader, kCompositeFragmentShader, "composite", error)
          : 0;
  if (m.sceneProgram == 0 || m.skyProgram == 0 || m.compositeProgram == 0) {
    glDeleteProgram(m.sceneProgram);
    glDeleteProgram(m.skyProgram);
    m.sceneProgram = m.skyProgram = 0;
    return false;
  }
  m.viewBroken = false;
  m.compositeView = glGetUniformLocation(m.compositeProgram, "uView");
  m.context = context;
  glGenVertexArrays(1, &m.skyVao);
  auto at = [&m](const char* name) { return glGetUniformLocation(m.sceneProgram, name); };
  m.u = {at("uViewProjection"), at("uModel"),          at("uNormalMatrix"), at("uCameraPosition"),
         at("uColor"),          at("uUnlit"),          at("uEmission"),     at("uAmbient"),
         at("uLightCount"),     at("uLightDirection"), at("uLightColor"),   at("uFogColor"),
         at("uFogStart"),       at("uFogScale"),       at("uFogWeight")};
  auto sky = [&m](const char* name) { return glGetUniformLocation(m.skyProgram, name); };
  m.sky = {sky("uForward"), sky("uRight"), sky("uUp"), sky("uHorizon"), sky("uTop")};
  return true;
}

bool SceneRenderer::Ready() const {
  return impl_->context != nullptr;
}

void SceneRenderer::SetQuality(const GraphicsQuality& quality) {
  impl_->quality = quality;
}

const GraphicsQuality& SceneRenderer::Quality() const {
  return impl_->quality;
}

const RenderStats& SceneRenderer::Stats() const {
  return impl_->stats;
}

std::size_t SceneRenderer::CachedMeshCount() const {
  return impl_->meshes.Size();
}

std::uint64_t SceneRenderer::MeshUploadCount() const {
  return impl_->meshes.UploadCount();
}

namespace {

// Each state the frames draw in at this quality, in the order a frame meets them. At a lower
// resolution the cameras after the view (the minimap) draw straight into the drawable, so both
// targets are warmed; the view's colour and depth formats differ from the window's.
std::vector<WarmStep> WarmSteps(bool scaled) {
  std::vector<WarmStep> steps;
  for (bool intoView : scaled ? std::vector<bool>{true, false} : std::vector<bool>{false}) {
    for (WarmDraw draw : {WarmDraw::Sky, WarmDraw::Opaque, WarmDraw::SeeThrough}) {
      steps.push_back({draw, intoView});
    }
    if (intoView) {
      steps.push_back({WarmDraw::Composite, false});
    }
  }
  return steps;
}

}  // namespace

std::array<int, 4> SceneRenderer::Impl::WarmKey(int drawableWidth, int drawableHeight) const {
  const float scale = std::clamp(quality.resolutionScale, GraphicsQuality::kMinResolutionScale, 1.0f);
  if (scale >= 1.0f || viewBroken) {
    return {drawableWidth, drawableHeight, 0, 0};
  }
  auto side = [scale](int size) { return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale))); };
  return {drawableWidth, drawableHeight, side(drawableWidth), side(drawableHeight)};
}

bool SceneRenderer::WarmedUp(int width, int height) const {
  const Impl& m = *impl_;
  if (m.context == nullptr || width <= 0 || height <= 0) {
    return true;
  }
  const std::array<int, 4> key = m.WarmKey(width, height);
  return key == m.warmedFor && m.warmNext >= WarmSteps(key[2] > 0).size();
}

bool SceneRenderer::WarmUpStep(int width, int height, double budgetMs) {
  Impl& m = *impl_;
  if (WarmedUp(width, height)) {
    return true;
  }
  const auto start = std::chrono::steady_clock::now();
  if (const std::array<int, 4> key = m.WarmKey(width, height); key != m.warmedFor) {
    m.warmedFor = key;
    m.warmNext = 0;
  }
  const int viewW = m.warmedFor[2];
  const int viewH = m.warmedFor[3];
  const std::vector<WarmStep> steps = WarmSteps(viewW > 0);
  if (m.warmMesh == nullptr) {
    m.warmMesh = std::make_shared<Mesh>("warm-up");
    m.warmMesh->positions = {{-1.0f, -1.0f, 0.0f}, {3.0f, -1.0f, 0.0f}, {-1.0f, 3.0f, 0.0f}};
    m.warmMesh->indices = {0, 1, 2, 0, 2, 1};
    m.warmMesh->RecalculateBounds();
  }
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  const auto drawable = static_cast<GLuint>(bound);
  // The frame's Prepare sets these again; the view is made for the drawable's size.
  m.width = width;
  m.height = height;
  // As Submit leaves it for every frame (the driver keys its programs on dithering too).
  glDisable(GL_DITHER);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  do {
    m.WarmUpDraw(steps[m.warmNext], drawable, viewW, viewH);
    ++m.warmNext;
  } while (m.warmNext < steps.size() && MillisecondsSince(start) < budgetMs);

  m.LeaveState(drawable);
  return m.warmNext >= steps.size();
}

void SceneRenderer::Impl::WarmUpDraw(const WarmStep& step, GLuint drawable, int viewW, int viewH) {
  if (step.draw == WarmDraw::Composite) {
    // Over one pixel, not the whole drawable: the state is what counts.
    const std::pair<int, int> size{width, height};
    width = height = 1;
    Composite(drawable);
    std::tie(width, height) = size;
    return;
  }
  if (!step.intoView) {
    glBindFramebuffer(GL_FRAMEBUFFER, drawable);
  } else if (!BindView(viewW, viewH)) {
    return;
  }
  const int targetW = step.intoView ? viewW : width;
  const int targetH = step.intoView ? viewH : height;
  meshes.UploadPending();
  const GpuMesh* mesh = meshes.Resolve(warmMesh);
  meshes.UploadPending();
  if (mesh == nullptr || !mesh->drawable) {
    return;
  }
  // The frame's own pass and draw list, set aside: the warm-up's go through the same drawing code.
  std::vector<DrawItem> keptItems;
  std::vector<ObjectState> keptObjects;
  std::swap(keptItems, items);
  std::swap(keptObjects, objects);
  objects.push_back(ObjectState{});
  objects.back().mesh = mesh;
  CameraPass pass;
  pass.rect = {0.0f, 0.0f, 1.0f / static_cast<float>(targetW), 1.0f / static_cast<float>(targetH)};
  pass.clear = step.draw == WarmDraw::Sky ? Camera::ClearFlags::Skybox : Camera::ClearFlags::Depth;
  pass.skyRight = {1.0f, 0.0f, 0.0f};
  pass.skyUp = {0.0f, 1.0f, 0.0f};
  if (step.draw != WarmDraw::Sky) {
    for (bool mirrored : {false, true}) {
      DrawItem item;
      item.mesh = mesh;
      item.materialKey = 1;
      item.transparent = step.draw == WarmDraw::SeeThrough;
      item.mirrored = mirrored;
      item.indexCount = 6;
      items.push_back(item);
    }
  }
  pass.begin = 0;
  pass.end = items.size();
  pass.opaqueEnd = step.draw == WarmDraw::Opaque ? items.size() : 0;
  const RenderStats keptStats = stats;
  DrawPass(pass, targetW, targetH);
  stats = keptStats;
  std::swap(keptItems, items);
  std::swap(keptObjects, objects);
}

void SceneRenderer::Render(World& world, int width, int height) {
  Prepare(world, width, height);
  Submit();
}

void SceneRenderer::Prepare(World& world, int width, int height) {
  const auto start = std::chrono::steady_clock::now();
  Impl& m = *impl_;
  m.width = std::max(width, 0);
  m.height = std::max(height, 0);
  m.objects.clear();
  m.passes.clear();
  m.items.clear();
  m.lights.clear();
  m.stats = RenderStats{};
  m.prepared = true;

  static const RenderSettings kDefaultLook;
  m.look = LookOf(kDefaultLook);
  for (const RenderSettings* s : world.FindObjectsOfType<RenderSettings>()) {
    if (s->Enabled()) {
      m.look = LookOf(*s);
      break;
    }
  }
  for (const Light* light : world.FindObjectsOfType<Light>()) {
    if (light->Enabled() && static_cast<int>(m.lights.size()) < kMaxLights) {
      const Color& c = light->color;
      m.lights.push_back({glm::normalize(light->transform().Forward()),
                          glm::vec3(c.r, c.g, c.b) * std::max(light->intensity, 0.0f)});
    }
  }
  if (m.lights.empty()) {
    // The default sun: high and a little to one side, so that no two sides of a box look alike.
    m.lights.push_back({glm::normalize(glm::vec3(-0.35f, -1.0f, 0.5f)), glm::vec3(1.0f)});
  }

  for (const MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>()) {
    if (!r->Enabled() || !m.quality.Draws(r->detail)) {
      continue;
    }
    const MeshFilter* filter = r->GetComponent<MeshFilter>();
    if (filter == nullptr || filter->mesh == nullptr) {
      continue;
    }
    const GpuMesh* mesh = m.meshes.Resolve(filter->mesh);
    if (mesh == nullptr || !mesh->drawable) {
      continue;
    }
    ObjectState o;
    o.model = r->transform().LocalToWorld();
    const glm::mat3 linear(o.model);
    const float det = glm::determinant(linear);
    if (!std::isfinite(det) || std::abs(det) < 1e-12f) {
      continue;  // scaled flat to nothing
    }
    o.normalMatrix = glm::transpose(glm::inverse(linear));
    // A mirroring scale turns the winding over: its front faces would otherwise be culled.
    o.mirrored = det < 0.0f;
    const glm::vec3 c = (mesh->boundsMin + mesh->boundsMax) * 0.5f;
    const glm::vec3 e = (mesh->boundsMax - mesh->boundsMin) * 0.5f;
    o.center = glm::vec3(o.model * glm::vec4(c, 1.0f));
    o.extent = glm::abs(linear[0]) * e.x + glm::abs(linear[1]) * e.y + glm::abs(linear[2]) * e.z;
    o.mesh = mesh;
    o.renderer = r;
    o.layer = r->gameObject().Layer();
    m.objects.push_back(o);
  }

  for (const Camera* camera : Camera::DrawOrder(world)) {
    CameraPass pass;
    pass.rect = camera->rect;
    const PixelRect pixels(pass.rect, m.width, m.height);
    pass.x = pixels.x;
    pass.y = pixels.y;
    pass.width = pixels.width;
    pass.height = pixels.height;
    if (pass.width <= 0 || pass.height <= 0) {
      continue;
    }
    const float aspect = static_cast<float>(pass.width) / static_cast<float>(pass.height);
    pass.clear = camera->clearFlags;
    pass.background = camera->backgroundColor;
    pass.viewProjection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
    const Transform& t = camera->transform();
    pass.position = t.Position();
    pass.orthographic = camera->orthographic;
    const glm::quat rotation = t.Rotation();
    pass.skyForward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    if (!camera->orthographic) {
      const float tanY = std::tan(glm::radians(camera->VerticalFieldOfView(aspect)) * 0.5f);
      pass.skyUp = rotation * glm::vec3(0.0f, tanY, 0.0f);
      pass.skyRight = rotation * glm::vec3(tanY * aspect, 0.0f, 0.0f);
    }
    const Frustum frustum(pass.viewProjection);
    pass.begin = m.items.size();
    for (std::size_t i = 0; i < m.objects.size(); ++i) {
      const ObjectState& o = m.objects[i];
      if (!camera->Sees(o.layer) || !frustum.Intersects(o.center, o.extent)) {
        continue;
      }
      const glm::vec3 toObject = o.center - pass.position;
      // Opaque objects are ordered by their bounds' farthest corner: the ground and the long road
      // pieces, which everything else stands on, then come after what stands on them even when
      // their centre is near the camera.
      const glm::vec3 toFarCorner = glm::abs(toObject) + o.extent;
      const float distance = glm::dot(toObject, toObject);
      const float farDistance = glm::dot(toFarCorner, toFarCorner);
      const auto& materials = o.renderer->materials;
      for (std::size_t s = 0; s < o.mesh->subMeshes.size(); ++s) {
        const Mesh::SubMesh& sub = o.mesh->subMeshes[s];
        if (sub.indexCount == 0) {
          continue;
        }
        // Sub-meshes past the end of the list reuse its last material.
        const Material* material =
            materials.empty() ? nullptr : materials[std::min(s, materials.size() - 1)].get();
        DrawItem item;
        item.mesh = o.mesh;
        item.materialKey = reinterpret_cast<std::uintptr_t>(material);
        item.color = material != nullptr ? material->color : kMissingMaterial;
        item.unlit = material != nullptr ? material->unlit : true;
        item.emission = material != nullptr ? material->emission : 0.0f;
        item.transparent = item.color.a < 1.0f;
        item.mirrored = o.mirrored;
        item.distance = item.transparent ? distance : farDistance;
        item.object = static_cast<std::uint32_t>(i);
        item.firstIndex = sub.firstIndex;
        item.indexCount = sub.indexCount;
        m.items.push_back(item);
      }
    }
    pass.end = m.items.size();
    // Opaque first from near to far: a software rasteriser is bound by the pixels it shades, and a
    // pixel already covered by something nearer fails the depth test before its shader runs (about
    // a tenth of the frame on the forest and cliff levels, against a few state changes more).
    // Then the see-through ones from far to near, so that each blends over what is behind it.
    std::stable_sort(m.items.begin() + static_cast<std::ptrdiff_t>(pass.begin),
                     m.items.begin() + static_cast<std::ptrdiff_t>(pass.end),
                     [](const DrawItem& a, const DrawItem& b) {
                       if (a.transparent != b.transparent) {
                         return !a.transparent;
                       }
                       if (a.distance != b.distance) {
                         return a.transparent ? a.distance > b.distance : a.distance < b.distance;
                       }
                       if (a.materialKey != b.materialKey) {
                         return a.materialKey < b.materialKey;
                       }
                       if (a.mesh != b.mesh) {
                         return a.mesh < b.mesh;
                       }
                       return a.mirrored < b.mirrored;
                     });
    pass.opaqueEnd = pass.begin;
    while (pass.opaqueEnd < pass.end && !m.items[pass.opaqueEnd].transparent) {
      ++pass.opaqueEnd;
    }
    m.passes.push_back(pass);
  }
  // The 3D view is every camera up to the last one over the whole drawable; cameras drawn after it
  // into a part of the screen (the minimap) belong to the interface and stay at full size.
  const float scale = std::clamp(m.quality.resolutionScale, GraphicsQuality::kMinResolutionScale, 1.0f);
  if (scale < 1.0f) {
    std::size_t lastWhole = m.passes.size();
    for (std::size_t i = 0; i < m.passes.size(); ++i) {
      if (PixelRect(m.passes[i].rect, m.width, m.height).Whole(m.width, m.height)) {
        lastWhole = i;
      }
    }
    for (std::size_t i = 0; lastWhole < m.passes.size() && i <= lastWhole; ++i) {
      m.passes[i].scaled = true;
    }
  }
  m.stats.viewWidth = m.width;
  m.stats.viewHeight = m.height;
  if (!m.passes.empty() && m.passes.front().scaled) {
    m.stats.viewWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(m.width) * scale)));
    m.stats.viewHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(m.height) * scale)));
  }
  m.stats.cameras = static_cast<int>(m.passes.size());
  m.stats.prepareMs = MillisecondsSince(start);
}

void SceneRenderer::Submit() {
  Impl& m = *impl_;
  if (!m.prepared || m.context == nullptr) {
    return;
  }
  m.prepared = false;
  const auto start = std::chrono::steady_clock::now();
  m.meshes.UploadPending();

  // Whatever framebuffer the caller bound is the drawable; the lower-resolution view is drawn
  // first and stretched over it.
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  const auto drawable = static_cast<GLuint>(bound);
  const bool scaled = !m.passes.empty() && m.passes.front().scaled &&
                      m.BindView(m.stats.viewWidth, m.stats.viewHeight);
  if (!scaled) {
    m.stats.viewWidth = m.width;
    m.stats.viewHeight = m.height;
  }
  const int targetWidth = scaled ? m.viewWidth : m.width;
  const int targetHeight = scaled ? m.viewHeight : m.height;

  // Whatever no camera covers shows black, not the last frame.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_DITHER);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glViewport(0, 0, targetWidth, targetHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  bool composited = !scaled;
  for (const CameraPass& pass : m.passes) {
    if (!composited && !pass.scaled) {
      m.Composite(drawable);
      composited = true;
    }
    if (pass.scaled && scaled) {
      m.DrawPass(pass, m.viewWidth, m.viewHeight);
    } else {
      m.DrawPass(pass, m.width, m.height);
    }
  }
  if (!composited) {
    m.Composite(drawable);
  }

  m.LeaveState(drawable);
  m.meshes.ReleaseUnused();
  m.stats.submitMs = MillisecondsSince(start);
}

void SceneRenderer::Impl::LeaveState(GLuint drawable) const {
  // The state the next user expects: depth writes on (a later depth clear depends on it), no
  // blending, no scissor, the whole drawable bound.
  glBindFramebuffer(GL_FRAMEBUFFER, drawable);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glFrontFace(GL_CCW);
  glViewport(0, 0, width, height);
  glBindVertexArray(0);
  glUseProgram(0);
}

void SceneRenderer::Impl::DrawPass(const CameraPass& pass, int drawableWidth, int drawableHeight) {
  const PixelRect at(pass.rect, drawableWidth, drawableHeight);
  if (at.width <= 0 || at.height <= 0) {
    return;
  }
  glViewport(at.x, at.y, at.width, at.height);
  // Clears ignore the viewport: the scissor keeps them to this camera's part of the screen.
  if (at.Whole(drawableWidth, drawableHeight)) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    glEnable(GL_SCISSOR_TEST);
    glScissor(at.x, at.y, at.width, at.height);
  }
  glDepthMask(GL_TRUE);
  // The sky goes in after the opaque scene, only where nothing stands: on a software rasteriser
  // every pixel filled twice is paid for twice.
  const bool skyAfterOpaque = pass.clear == Camera::ClearFlags::Skybox;
  switch (pass.clear) {
    case Camera::ClearFlags::Skybox:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case Camera::ClearFlags::SolidColor:
      glClearColor(pass.background.r, pass.background.g, pass.background.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case Camera::ClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case Camera::ClearFlags::Nothing:
      break;
  }
  DrawItems(pass, pass.begin, pass.opaqueEnd);
  if (skyAfterOpaque) {
    DrawSky(pass);
  }
  DrawItems(pass, pass.opaqueEnd, pass.end);
}

void SceneRenderer::Impl::DrawSky(const CameraPass& pass) const {
  // At the far plane, passing only where the depth is still as cleared.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glUseProgram(skyProgram);
  glUniform3fv(sky.forward, 1, glm::value_ptr(pass.skyForward));
  glUniform3fv(sky.right, 1, glm::value_ptr(pass.skyRight));
  glUniform3fv(sky.up, 1, glm::value_ptr(pass.skyUp));
  glUniform3f(sky.horizon, look.skyHorizon.r, look.skyHorizon.g, look.skyHorizon.b);
  glUniform3f(sky.top, look.skyTop.r, look.skyTop.g, look.skyTop.b);
  glBindVertexArray(skyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
}

void SceneRenderer::Impl::DrawItems(const CameraPass& pass, std::size_t from, std::size_t to) {
  if (from == to) {
    return;
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Front faces are clockwise seen from the front (Mesh.h), and the projection keeps that on screen.
  glFrontFace(GL_CW);
  bool mirrored = false;
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  bool blending = false;

  glUseProgram(sceneProgram);
  glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
  glUniform3fv(u.cameraPosition, 1, glm::value_ptr(pass.position));
  glUniform3f(u.ambient, look.ambient.r, look.ambient.g, look.ambient.b);
  std::array<glm::vec3, kMaxLights> directions{};
  std::array<glm::vec3, kMaxLights> colors{};
  for (std::size_t i = 0; i < lights.size(); ++i) {
    directions[i] = lights[i].direction;
    colors[i] = lights[i].color;
  }
  glUniform1i(u.lightCount, static_cast<GLint>(lights.size()));
  glUniform3fv(u.lightDirection, kMaxLights, glm::value_ptr(directions[0]));
  glUniform3fv(u.lightColor, kMaxLights, glm::value_ptr(colors[0]));
  glUniform3f(u.fogColor, look.fogColor.r, look.fogColor.g, look.fogColor.b);
  // An overhead map seen orthographically has no distance to fade with.
  const bool fog = !pass.orthographic && look.fogEnd > look.fogStart;
  glUniform1f(u.fogStart, look.fogStart);
  glUniform1f(u.fogScale, fog ? 1.0f / (look.fogEnd - look.fogStart) : 0.0f);

  const GpuMesh* boundMesh = nullptr;
  const DrawItem* lastMaterial = nullptr;
  std::uint32_t lastObject = ~0u;
  for (std::size_t i = from; i < to; ++i) {
    const DrawItem& item = items[i];
    if (item.transparent != blending) {
      blending = item.transparent;
      if (blending) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      }
    }
    if (item.mirrored != mirrored) {
      mirrored = item.mirrored;
      glFrontFace(mirrored ? GL_CCW : GL_CW);
    }
    if (item.mesh != boundMesh) {
      boundMesh = item.mesh;
      glBindVertexArray(item.mesh->vao);
    }
    if (lastMaterial == nullptr || item.materialKey != lastMaterial->materialKey ||
        !(item.color == lastMaterial->color) || item.unlit != lastMaterial->unlit ||
        item.emission != lastMaterial->emission) {
      lastMaterial = &item;
      glUniform4f(u.color, item.color.r, item.color.g, item.color.b, item.color.a);
      glUniform1f(u.unlit, item.unlit ? 1.0f : 0.0f);
      glUniform1f(u.emission, item.emission);
      // Unlit surfaces show their colour as it is, whatever the light and the haze.
      glUniform1f(u.fogWeight, item.unlit ? 0.0f : 1.0f);
    }
    if (item.object != lastObject) {
      lastObject = item.object;
      const ObjectState& o = objects[item.object];
      glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(o.model));
      glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(o.normalMatrix));
    }
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), item.mesh->indexType,
        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(item.firstIndex) * item.mesh->indexSize));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(item.indexCount / 3);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace rv
