/*
 * Collects the images and texts of a world's canvases into one list of coloured, textured
 * triangles each frame and draws it over the current framebuffer. Draw walks the elements, and the
 * Emit functions append to vertices_ while UseTexture cuts that list into batches_ by texture.
 * Vertices carry texel coordinates rather than 0 to 1 ones, because a glyph atlas can still grow
 * during the walk; UploadAtlases then records its final size in textureSizes_, and Submit divides
 * by it. Init has to succeed first, with an OpenGL ES 3 context current, and that context must be
 * current for the drawing calls too.
 */
#include "platform/render/UiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <tuple>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Font.h"
#include "platform/render/FontFinder.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "platform/sdl/SdlLibrary.h"

namespace rv {

namespace {

using Rect = RectTransform::Rect;

// An atlas nobody drew with for this many frames is freed (sizes left behind by a resize).
constexpr std::uint64_t kAtlasIdleFrames = 600;
// Beyond this a text's pixel size is taken as this: no screen shows a bigger letter.
constexpr float kMaxTextPixels = 4096.0f;
constexpr float kPi = 3.14159265358979f;

// Positions arrive in pixels with the origin at the bottom left: at x = 480 on a 1920-pixel
// screen, 0.25 * 2 - 1 gives clip x = -0.5. uTexelSize is one over the texture's size and is set
// for each batch.
const char* const kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexel;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aTextured;
uniform vec2 uScreen;
uniform vec2 uTexelSize;
out vec2 vUv;
out vec4 vColor;
out float vTextured;
void main() {
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aTexel * uTexelSize;
  vColor = aColor;
  vTextured = aTextured;
}
)";

// Textures hold premultiplied colour (atlases: coverage in the red channel), so edges filter without
// dark fringes; the vertex colour is straight and premultiplied here.
const char* const kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
in float vTextured;
out vec4 fragColor;
void main() {
  // vTextured: 0 plain colour, 1 a colour texture, 2 a coverage atlas (its red channel is all four:
  // premultiplied white, tinted by the vertex colour). WebGL 2 has no texture swizzle to do this.
  vec4 sampled = texture(uTexture, vUv);
  sampled = vTextured > 1.5 ? sampled.rrrr : sampled;
  vec4 texel = mix(vec4(1.0), sampled, min(vTextured, 1.0));
  fragColor = texel * vec4(vColor.rgb * vColor.a, vColor.a);
}
)";

// The shader's vTextured for a quad of this texture.
float TexturedAttribute(unsigned id, bool coverage) {
  // With 0 the shader's mix ignores whatever it sampled, which is what lets plain quads sit in a
  // batch of any texture.
  if (id == 0) {
    return 0.0f;
  }
  return coverage ? 2.0f : 1.0f;
}

// The next mipmap level of a w x h RGBA image: each texel the rounded mean of the two by two it
// covers (of the one or two left at an odd edge), as a box filter makes it.
std::vector<std::uint8_t> HalvedRgba(const std::vector<std::uint8_t>& rgba, int w, int h) {
  const int hw = std::max(1, w / 2);
  const int hh = std::max(1, h / 2);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(hw) * static_cast<std::size_t>(hh) * 4);
  for (int y = 0; y < hh; ++y) {
    const int y0 = std::min(2 * y, h - 1);
    // The clamp matters once a side has shrunk to 1: with h = 1 both rows are row 0, so each texel
    // is counted twice and dividing by 4 still gives the mean.
    const int y1 = std::min(2 * y + 1, h - 1);
    for (int x = 0; x < hw; ++x) {
      const int x0 = std::min(2 * x, w - 1);
      const int x1 = std::min(2 * x + 1, w - 1);
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int px, int py) {
          return static_cast<unsigned>(rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(w) +
                                             static_cast<std::size_t>(px)) * 4 + static_cast<std::size_t>(c)]);
        };
        const unsigned sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
        // Adding 2 before the division rounds to nearest: a sum of 6 gives 8 / 4 = 2, where plain
        // division would give 1. The largest sum, 1020, still ends at 255.
        out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(hw) + static_cast<std::size_t>(x)) * 4 +
            static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
  return out;
}

// A colour channel as a byte; an overshooting tween clamps, and NaN counts as 0.
std::uint8_t Channel(float v) {
  // Written as a negated test because any comparison with NaN is false; `v <= 0` would let NaN
  // through to lround.
  if (!(v > 0.0f)) {
    return 0;
  }
  return static_cast<std::uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
}

// Nothing is clamped here, so a product may exceed 1; Channel limits it when the vertex bytes are
// made.
Color Multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

float Clamp01(float v) {
  return v > 0.0f ? std::min(v, 1.0f) : 0.0f;  // NaN counts as 0
}

// A point of an image's outline: screen position and texel.
glm::vec4 At(const Rect& r, float w, float h, float x, float y) {
  // The zero tests avoid dividing by an empty side. Screen y runs up while texel rows run down
  // from the top, hence 1 - v below: in a rectangle from y = 100 to 150, y = 150 gives v = 1 and
  // texel row 0.
  const float u = r.width > 0.0f ? (x - r.x) / r.width : 0.0f;
  const float v = r.height > 0.0f ? (y - r.y) / r.height : 0.0f;
  return {x, y, u * w, (1.0f - v) * h};
}

// Two triangles that share the bl-tr diagonal. The corners must come in this order round the
// rectangle, or the triangles would overlap and leave a gap.
void PushQuad(std::vector<glm::vec4>& out, glm::vec4 bl, glm::vec4 br, glm::vec4 tr, glm::vec4 tl) {
  out.insert(out.end(), {bl, br, tr, bl, tr, tl});
}

// Where a ray from the rectangle's centre, `angle` radians clockwise from straight up, leaves it.
glm::vec2 EdgePoint(const Rect& r, float angle) {
  // The ray meets a vertical side after hw / |d.x| and a horizontal one after hh / |d.y|; the
  // nearer of the two is where it leaves. For a 200 x 100 rectangle and a quarter turn, d is (1,
  // 0) and t = 100, the middle of the right side. Since d has length 1, at least one component
  // passes its threshold and t is always set.
  const glm::vec2 c = r.Center();
  const glm::vec2 d(std::sin(angle), std::cos(angle));
  const float hw = r.width * 0.5f;
  const float hh = r.height * 0.5f;
  float t = std::numeric_limits<float>::max();
  if (std::abs(d.x) > 1e-6f) {
    t = std::min(t, hw / std::abs(d.x));
  }
  if (std::abs(d.y) > 1e-6f) {
    t = std::min(t, hh / std::abs(d.y));
  }
  return c + d * t;
}

}  // namespace

UiRenderer::UiRenderer() : UiRenderer(Settings{}) {}

// sprites_ is chosen from settings_, not from the moved-from parameter, so settings_ must stay
// declared before sprites_. No GL call is made here, so a renderer can be constructed before a
// context exists. A library passed in the settings is kept by pointer and must outlive the
// renderer.
UiRenderer::UiRenderer(Settings settings)
    : settings_(std::move(settings)),
      sprites_(settings_.sprites != nullptr ? settings_.sprites : &SpriteLibrary::Shared()) {}

UiRenderer::~UiRenderer() {
  // Without a current context the objects went with it; calling GL then would be the fault.
  if (ready_ && CurrentGlContext() != nullptr) {
    Release();
  }
}

// Needs the context that owns the objects to be current. Names that are still 0 are ignored by the
// glDelete calls.
void UiRenderer::Release() {
  for (auto& [name, texture] : spriteTextures_) {
    glDeleteTextures(1, &texture.id);
  }
  for (AtlasEntry& entry : atlasTextures_) {
    glDeleteTextures(1, &entry.texture.id);
  }
  spriteTextures_.clear();
  atlasTextures_.clear();
  for (const TextureRef& texture : warmUpTextures_) {
    glDeleteTextures(1, &texture.id);
  }
  warmUpTextures_.clear();
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
  // With the names zeroed and ready_ false, Draw and WarmUp do nothing until Init has built the
  // objects again.
  white_ = vbo_ = vao_ = program_ = 0;
  ready_ = false;
}

// The result is null when that font could not be loaded; EmitText tests for it.
Font* UiRenderer::FontFor(bool bold) const {
  return bold ? bold_.get() : regular_.get();
}

// Fails for a missing or unsuitable context or a shader that does not build, and then ready_ stays
// false. A font that cannot be loaded is only logged. Calling it again after success changes
// nothing.
bool UiRenderer::Init(std::string* error) {
  std::string why;
  // The lines below can write through err without testing it, whether or not the caller wants the
  // message.
  std::string* err = error != nullptr ? error : &why;
  if (ready_) {
    return true;
  }
  if (CurrentGlContext() == nullptr) {
    *err = "UiRenderer: no OpenGL context is current";
    return false;
  }
  // epoxy_gl_version gives ten times the major version plus the minor, so 30 is 3.0. Desktop GL is
  // turned away whatever its number, as the shaders are written in GLSL ES 3.00.
  if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
    *err = "UiRenderer: the current context is not OpenGL ES 3.0 or later";
    return false;
  }
  std::string buildError;
  program_ = ShaderProgram::Build(kVertexShader, kFragmentShader, "interface", &buildError);
  if (program_ == 0) {
    *err = "UiRenderer: " + buildError;
    return false;
  }
  screenUniform_ = glGetUniformLocation(program_, "uScreen");
  texelUniform_ = glGetUniformLocation(program_, "uTexelSize");
  glUseProgram(program_);
  // A sampler's unit is stored in the program, so setting it once is enough; Submit binds its
  // textures to the same unit 0.
  glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
  glUseProgram(0);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Each glVertexAttribPointer call stores the buffer bound at that moment in the vertex array, so
  // vbo_ must be bound before them. Indices 0 to 3 match the layout locations in the vertex
  // shader, and the offsets follow Vertex.
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, textured)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  // Bound where a batch has no texture of its own, so that the sampler always reads something.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  textureSizes_[white_] = {1, 1};

  // The tuples hold pointers, so the loop writes the path it finds and the loaded font straight
  // into the members.
  for (auto [path, font, bold] : {std::tuple{&settings_.regularFont, &regular_, false},
                                  std::tuple{&settings_.boldFont, &bold_, true}}) {
    if (path->empty()) {
      *path = FontFinder::Find(kFontFamily, bold, bold ? kBoldFontFallback : kRegularFontFallback);
    }
    std::string fontError;
    *font = Font::Load(*path, &fontError);
    // The renderer still becomes ready: images draw as usual and EmitText skips texts in this
    // font.
    if (*font == nullptr) {
      Log::Error("UiRenderer: " + fontError + "; texts set in it are not drawn");
    }
  }
  ready_ = true;
  return true;
}

// --- walking the canvases ------------------------------------------------------------------------

void UiRenderer::Draw(World& world, int width, int height) {
  // Reset before the early return, so a frame that is not drawn reports zeros rather than the
  // previous frame's numbers.
  stats_ = {};
  if (!ready_ || width <= 0 || height <= 0) {
    return;
  }
  // Counts the frames that get this far, and must rise before the walk: AtlasTexture stamps
  // atlases with it, and UploadAtlases and ForgetUnused compare against the stamp.
  ++frame_;
  vertices_.clear();
  batches_.clear();

  int canvases = 0;
  // Visiting order is painting order: triangles are appended as elements come, and with the depth
  // test off a later one covers an earlier one.
  UiLayout::Visit(world, width, height, [&](const UiLayout::Element& element) {
    canvases += element.canvasRoot ? 1 : 0;
    EmitElement(element);
  });
  stats_.canvases = canvases;
  if (!vertices_.empty()) {
    // This has to wait for the whole walk, since the last text may still add glyphs to an atlas
    // used by the first, and has to precede Submit, which reads the sizes it records.
    UploadAtlases();
    Submit(width, height);
  }
  // After Submit, because it deletes textures the batches may name. It runs on frames with nothing
  // to draw as well, so idle atlases go on ageing.
  ForgetUnused();
}

// Makes four small all-white textures at the first call and returns the same ones later: colour
// with sides 2 and 3, then coverage with sides 2 and 3. WarmUp relies on this order when it picks
// by index.
std::vector<UiRenderer::TextureRef> UiRenderer::WarmUpTextures() {
  if (!warmUpTextures_.empty()) {
    return warmUpTextures_;
  }
  // While a pixel unpack buffer is bound, GL takes the data pointer as an offset into that buffer,
  // so it is unbound before any upload from memory.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  // A coverage row of side 3 is 3 bytes long; with the default alignment of 4, GL would expect
  // each row to start on a fourth byte and read past the intended texels.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // 36 bytes, enough for the largest upload below, 3 x 3 RGBA; the smaller ones read just the
  // front of it.
  const std::vector<std::uint8_t> texels(3 * 3 * 4, 255);
  for (bool coverage : {false, true}) {
    for (int side : {2, 3}) {
      TextureRef texture{0, side, side, coverage};
      glGenTextures(1, &texture.id);
      glBindTexture(GL_TEXTURE_2D, texture.id);
      // As SpriteTexture and AtlasTexture make theirs: the sampling state is what a driver keys on.
      if (coverage) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // Both 2 and 3 halve to 1 in whole numbers, so this single level completes the chain the
        // mipmapping filter needs.
        glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      }
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      textureSizes_[texture.id] = {side, side};
      warmUpTextures_.push_back(texture);
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return warmUpTextures_;
}

// Draws one quad with the texture of the given kind through the same path as a real frame. It
// leaves an opaque white pixel in the bottom-left corner of the current framebuffer, so call it
// before that picture is cleared or drawn. Any geometry collected so far is discarded.
void UiRenderer::WarmUp(std::size_t kind) {
  if (!ready_ || kind >= kWarmUpKinds) {
    return;
  }
  const std::vector<TextureRef> textures = WarmUpTextures();
  // Kind 0 is the 1 x 1 white texture, 1 and 2 are the colour textures and 3 and 4 the coverage
  // ones; at() throws for an index beyond those.
  const TextureRef texture = kind == 0 ? TextureRef{white_, 1, 1, false} : textures.at(kind - 1);
  vertices_.clear();
  batches_.clear();
  const std::uint8_t white[4] = {255, 255, 255, 255};
  UseTexture(texture);
  EmitQuad(texture, {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, white);
  // Drawn as a 1 x 1 screen: the quad covers its one pixel.
  Submit(1, 1);
  vertices_.clear();
  batches_.clear();
}

// Sets the transform that EmitTriangles and EmitQuad apply to each vertex, then emits the
// element's live components in list order, so a later one lies over an earlier one. An identity
// transform is skipped through transformed_.
void UiRenderer::EmitElement(const UiLayout::Element& element) {
  affine_ = element.toScreen;
  transformed_ = !affine_.IsIdentity();
  for (const auto& component : element.object->Components()) {
    if (!component->Enabled() || component->Destroyed()) {
      continue;
    }
    if (const auto* image = dynamic_cast<const Image*>(component.get())) {
      EmitImage(*image, element.rect, element.alpha, element.scale);
    } else if (const auto* text = dynamic_cast<const Text*>(component.get())) {
      EmitText(*text, element.rect, element.alpha, element.scale);
    }
  }
  // WarmUp calls EmitQuad outside any element and relies on no transform being left on.
  transformed_ = false;
}

// --- images ----------------------------------------------------------------------------------------

void UiRenderer::EmitImage(const Image& image, const Rect& px, float alpha, float scale) {
  // The negated form also turns away a NaN size.
  if (!(px.width > 0.0f) || !(px.height > 0.0f)) {
    return;
  }
  Color color = image.color;
  if (const Button* button = image.gameObject().GetComponent<Button>()) {
    color = Multiply(color, button->Tint());
  }
  // The image's own alpha is limited to 0 to 1 before the element's alpha scales it, so an
  // overshooting tween cannot cancel a fade: 1.5 under 0.5 gives 0.5, not 0.75.
  color.a = Clamp01(color.a) * alpha;
  if (!(color.a > 0.0f)) {
    return;
  }
  glm::vec4 border(0.0f);
  TextureRef tex;
  if (!image.sprite.empty()) {
    tex = SpriteTexture(image.sprite, &border);
  }
  const auto w = static_cast<float>(tex.width);
  const auto h = static_cast<float>(tex.height);
  const float x0 = px.x;
  const float y0 = px.y;
  const float x1 = px.x + px.width;
  const float y1 = px.y + px.height;

  std::vector<glm::vec4> tris;
  if (image.type == ImageType::Simple) {
    if (tex.id != 0 && border != glm::vec4(0.0f)) {
      // Nine slices: the corners keep their size (a texel is a canvas unit), the edges and the middle
      // stretch; corners that would overlap on a small image shrink together.
      glm::vec4 b = border * scale;  // left, bottom, right, top in pixels
      // Each axis shrinks on its own. A border of 24 left and right at scale 2 needs 96 pixels; on
      // an image 60 pixels wide fx is 0.625, each corner becomes 30 wide and the middle column
      // vanishes.
      const float fx = b.x + b.z > px.width ? px.width / (b.x + b.z) : 1.0f;
      const float fy = b.y + b.w > px.height ? px.height / (b.y + b.w) : 1.0f;
      b *= glm::vec4(fx, fy, fx, fy);
      const float xs[4] = {x0, x0 + b.x, x1 - b.z, x1};
      const float ys[4] = {y0, y0 + b.y, y1 - b.w, y1};
      // The screen cuts above use the scaled and shrunk border, while the texel cuts use the
      // unscaled one, so a shrunk corner still shows its whole picture. vs falls from h to 0
      // because ys starts at the bottom.
      const float us[4] = {0.0f, border.x, w - border.z, w};
      const float vs[4] = {h, h - border.y, border.w, 0.0f};
      for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
          // Skips slices without area, such as those of a zero border or a middle squeezed away by
          // the shrinking.
          if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) {
            continue;
          }
          PushQuad(tris, {xs[i], ys[j], us[i], vs[j]}, {xs[i + 1], ys[j], us[i + 1], vs[j]},
                   {xs[i + 1], ys[j + 1], us[i + 1], vs[j + 1]}, {xs[i], ys[j + 1], us[i], vs[j + 1]});
        }
      }
    } else {
      PushQuad(tris, {x0, y0, 0.0f, h}, {x1, y0, w, h}, {x1, y1, w, 0.0f}, {x0, y1, 0.0f, 0.0f});
    }
  } else {
    // Reached for any type but Simple; the sprite's border plays no part in a filled image.
    const float fill = image.FillAmount();
    if (!(fill > 0.0f)) {
      return;
    }
    switch (image.fillMethod) {
      case FillMethod::Horizontal: {
        // At works out texels against the full rectangle, so the sprite is cut off rather than
        // squeezed: a fill of 0.25 on 200 pixels shows the left quarter of the picture in 50
        // pixels.
        const float xf = x0 + px.width * fill;
        PushQuad(tris, At(px, w, h, x0, y0), At(px, w, h, xf, y0), At(px, w, h, xf, y1),
                 At(px, w, h, x0, y1));
        break;
      }
      case FillMethod::Vertical: {
        // Fills from the bottom edge upwards.
        const float yf = y0 + px.height * fill;
        PushQuad(tris, At(px, w, h, x0, y0), At(px, w, h, x1, y0), At(px, w, h, x1, yf),
                 At(px, w, h, x0, yf));
        break;
      }
      case FillMethod::Radial360: {
        // A fan from the centre, clockwise from straight up, through every corner it passes: between two
        // consecutive points the outline is one straight edge, so the fan covers the sector exactly.
        const float end = 2.0f * kPi * fill;
        // Lies strictly between 0 and a quarter turn as both sides are positive, so the four
        // angles in the loop below come out in rising order. A square gives 45 degrees, a 200 x
        // 100 image about 63.
        const float corner = std::atan2(px.width, px.height);  // the top-right corner's angle
        std::vector<float> angles{0.0f};
        for (float a : {corner, kPi - corner, kPi + corner, 2.0f * kPi - corner}) {
          // Strictly less, so that a fill ending right on a corner does not add that angle twice.
          // On a square, a fill of 0.5 ends at 180 degrees and gives 0, 45, 135 and 180: three
          // triangles.
          if (a < end) {
            angles.push_back(a);
          }
        }
        angles.push_back(end);
        const glm::vec2 c = px.Center();
        for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
          const glm::vec2 p = EdgePoint(px, angles[i]);
          const glm::vec2 q = EdgePoint(px, angles[i + 1]);
          tris.insert(tris.end(), {At(px, w, h, c.x, c.y), At(px, w, h, p.x, p.y), At(px, w, h, q.x, q.y)});
        }
        break;
      }
    }
  }
  // Turns just the positions, in degrees and counterclockwise for positive values since y runs up;
  // the texels in z and w stay, so the picture turns with its shape. A rotation that is not finite
  // is ignored, as it would spoil every vertex. The element's own transform comes later, in
  // EmitTriangles.
  if (image.rotation != 0.0f && std::isfinite(image.rotation)) {
    const float a = image.rotation * kPi / 180.0f;
    const float cs = std::cos(a);
    const float sn = std::sin(a);
    const glm::vec2 c = px.Center();
    for (glm::vec4& p : tris) {
      const float dx = p.x - c.x;
      const float dy = p.y - c.y;
      p.x = c.x + dx * cs - dy * sn;
      p.y = c.y + dx * sn + dy * cs;
    }
  }
  EmitTriangles(tex, tris, color);
}

// Finds the sprite and makes or refreshes its texture. For an unknown name the result has no
// texture and `border` is left untouched, so the caller must have set it beforehand.
UiRenderer::TextureRef UiRenderer::SpriteTexture(const std::string& name, glm::vec4* border) {
  const SpriteLibrary::Sprite* sprite = sprites_->Find(name);
  if (sprite == nullptr) {
    // insert reports true just the first time a name goes in, which limits the warning to one per
    // name instead of one per frame.
    if (loggedSprites_.insert(name).second) {
      Log::Warning("UiRenderer: there is no sprite named '" + name +
                   "'; its images draw as plain rectangles");
    }
    return {};
  }
  auto it = spriteTextures_.find(name);
  if (it == spriteTextures_.end()) {
    it = spriteTextures_.emplace(name, CachedTexture{}).first;
  }
  CachedTexture& texture = it->second;
  // The library gives every registration a new version, so a replaced sprite is noticed here at
  // its next use and uploaded into the same texture id.
  if (texture.version != sprite->version) {
    if (texture.id == 0) {
      glGenTextures(1, &texture.id);
    }
    // Premultiplied once here, so that the shader blends every texture the same way.
    std::vector<std::uint8_t> premultiplied(sprite->rgba);
    for (std::size_t i = 0; i < premultiplied.size(); i += 4) {
      const unsigned a = premultiplied[i + 3];
      for (std::size_t k = 0; k < 3; ++k) {
        // Adding 127 rounds to nearest: 90 at alpha 150 is 13500, and 13627 / 255 gives 53 where
        // truncating would give 52. At alpha 0 the colour becomes 0, so hidden colours cannot
        // bleed into the averaged levels below.
        premultiplied[i + k] = static_cast<std::uint8_t>((premultiplied[i + k] * a + 127) / 255);
      }
    }
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite->width, sprite->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 premultiplied.data());
    // The smaller levels are made here rather than by glGenerateMipmap: Mesa's software rasteriser
    // draws those with a blit whose shaders it compiles at the first call, about 50 ms before the
    // first frame could show.
    int w = sprite->width;
    int h = sprite->height;
    std::vector<std::uint8_t> level = std::move(premultiplied);
    // Goes down to 1 x 1, as the mipmapping filter needs a complete chain: 128 x 64 takes seven
    // levels, ending in 2 x 1 and 1 x 1. HalvedRgba needs the size of the level it reads, so w and
    // h are halved after the call.
    for (GLint n = 1; w > 1 || h > 1; ++n) {
      level = HalvedRgba(level, w, h);
      w = std::max(1, w / 2);
      h = std::max(1, h / 2);
      glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    texture.version = sprite->version;
    texture.width = sprite->width;
    texture.height = sprite->height;
    // Submit looks the size up by texture id, so it has to follow a sprite registered anew at
    // another size.
    textureSizes_[texture.id] = {texture.width, texture.height};
  }
  *border = sprite->border;
  return {texture.id, texture.width, texture.height};
}

// --- texts -----------------------------------------------------------------------------------------

void UiRenderer::EmitText(const Text& text, const Rect& px, float alpha, float scale) {
  Font* font = FontFor(text.bold);
  if (font == nullptr || text.text.empty() || text.fontSize <= 0) {
    return;
  }
  Color color = text.color;
  color.a = Clamp01(color.a) * alpha;
  if (!(color.a > 0.0f)) {
    return;
  }
  // Whole pixel sizes keep the number of atlases down, since there is one per font and raster
  // size: 18 units at scale 1.5 are set at 27 pixels.
  const float size = std::min(std::round(static_cast<float>(text.fontSize) * scale), kMaxTextPixels);
  // Also stops a NaN size before it is cast to int, which would be undefined.
  if (!(size >= 1.0f)) {
    return;
  }
  const int raster = std::min(static_cast<int>(size), Font::kMaxRasterSize);
  // 1 up to the raster limit; at twice the limit it is 2 and each bitmap is drawn at double size.
  // The metrics below are asked for at `size` itself and need no such factor.
  const float k = size / static_cast<float>(raster);  // glyph bitmaps stretch past the largest raster
  Font::Atlas& atlas = font->AtlasFor(raster);
  // Called for each text, as this is what marks the atlas as used in this frame; UploadAtlases
  // passes over atlases without that mark.
  const TextureRef tex = AtlasTexture(*font, raster);

  const std::u32string codepoints = DecodeUtf8(text.text);
  std::vector<std::u32string_view> lines;
  // Gives at least one line, so lines.size() - 1 below cannot wrap round. A trailing newline adds
  // an empty last line.
  for (std::size_t start = 0;;) {
    const std::size_t end = codepoints.find(U'\n', start);
    // These views point into codepoints, which must stay alive and unchanged until the layout is
    // done.
    lines.emplace_back(codepoints.data() + start,
                       (end == std::u32string::npos ? codepoints.size() : end) - start);
    if (end == std::u32string::npos) {
      break;
    }
    start = end + 1;
  }
  const float ascent = font->Ascent(size);
  const float descent = font->Descent(size);
  const float lineHeight = font->LineHeight(size);
  // Descent counts as negative below the baseline. With ascent 20, descent -5 and line height 30,
  // two lines make a block of 25 + 30 = 55.
  const float block = (ascent - descent) + static_cast<float>(lines.size() - 1) * lineHeight;
  const auto anchor = static_cast<int>(text.alignment);
  // The alignment values run row by row, three to a row: 5 gives column 2 and row 1, the middle
  // right.
  const int column = anchor % 3;  // left, centre, right
  const int row = anchor / 3;     // upper, middle, lower
  const float top = px.y + px.height;
  float firstBaseline = top - ascent;
  if (row == 1) {
    // Puts the block's top half a block above the centre, then goes down by the ascent. In a box
    // from 0 to 100 with the block of 55 above, that is 50 + 27.5 - 20 = 57.5, leaving 22.5 free
    // above and below.
    firstBaseline = px.y + px.height * 0.5f + block * 0.5f - ascent;
  } else if (row == 2) {
    firstBaseline = px.y + block - ascent;
  }

  // Glyph quads first, so that the shadow (under every line) and the letters use the same layout.
  struct GlyphQuad {
    glm::vec4 rect;    // x0, y0, x1, y1 in pixels
    glm::vec4 texels;  // u0, v0 (top), u1, v1 (bottom)
  };
  std::vector<GlyphQuad> quads;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u32string_view line = lines[i];
    // Baselines sit on whole pixels, so that unstretched and untransformed glyph bitmaps land
    // texel on pixel and stay sharp.
    const float baseline = std::round(firstBaseline - static_cast<float>(i) * lineHeight);
    const float width = font->LineWidth(line, size);
    float pen = px.x;
    if (column == 1) {
      pen = px.x + (px.width - width) * 0.5f;
    } else if (column == 2) {
      pen = px.x + px.width - width;
    }
    pen = std::round(pen);
    char32_t previous = 0;
    for (char32_t c : line) {
      if (previous != 0) {
        pen += font->Kerning(previous, c, size);
      }
      previous = c;
      const int index = font->GlyphIndex(c);
      // A character without a glyph, or one whose glyph is not in the atlas, draws nothing but
      // still moves the pen by its advance.
      if (index >= 0) {
        const Font::Glyph& g = atlas.Get(index);
        if (g.inAtlas) {
          // The pen is rounded for placing the bitmap but not changed, so fractions from advances
          // and kerning do not add up to an error along the line.
          const float gx = std::round(pen) + static_cast<float>(g.offsetX) * k;
          const float gy = baseline - static_cast<float>(g.offsetY) * k;  // the bitmap's top edge
          quads.push_back(
              {{gx, gy - static_cast<float>(g.height) * k, gx + static_cast<float>(g.width) * k, gy},
               {static_cast<float>(g.atlasX), static_cast<float>(g.atlasY),
                static_cast<float>(g.atlasX + g.width), static_cast<float>(g.atlasY + g.height)}});
        }
      }
      pen += font->Advance(c, size);
    }
  }
  if (quads.empty()) {
    return;
  }
  // EmitQuad does not choose a texture itself, so this must come before the quads; one call serves
  // both shadow and letters.
  UseTexture(tex);
  auto emit = [&](glm::vec2 offset, const Color& c) {
    std::uint8_t rgba[4] = {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
    for (const GlyphQuad& q : quads) {
      EmitQuad(tex, q.rect + glm::vec4(offset, offset), q.texels, rgba);
    }
  };
  if (text.shadow) {
    // At least one pixel, growing with the letters: 27 * 0.08 = 2.16 gives 2. As y runs up, {d,
    // -d} is to the right and down. The shadow has half the text's alpha and so fades along with
    // it.
    const float d = std::max(1.0f, std::round(size * 0.08f));
    emit({d, -d}, Color{0.0f, 0.0f, 0.0f, 0.5f * color.a});
  }
  emit({0.0f, 0.0f}, color);
}

// Finds the texture for this font and raster size, or adds one that has no storage until
// UploadAtlases runs. The size returned may be out of date while glyphs are still being added,
// which does no harm because EmitText uses just the id and the coverage flag.
UiRenderer::TextureRef UiRenderer::AtlasTexture(Font& font, int rasterSize) {
  for (AtlasEntry& entry : atlasTextures_) {
    if (entry.font == &font && entry.rasterSize == rasterSize) {
      entry.texture.lastFrame = frame_;
      return {entry.texture.id, std::max(1, entry.texture.width), std::max(1, entry.texture.height), true};
    }
  }
  AtlasEntry entry;
  entry.font = &font;
  entry.rasterSize = rasterSize;
  glGenTextures(1, &entry.texture.id);
  glBindTexture(GL_TEXTURE_2D, entry.texture.id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  entry.texture.lastFrame = frame_;
  atlasTextures_.push_back(entry);
  return {entry.texture.id, 1, 1, true};
}

// Glyphs are added while the frame's texts are laid out; the bitmaps go up once, before drawing, at
// their final size (the texels in the vertices are divided by it then).
void UiRenderer::UploadAtlases() {
  bool bound = false;
  for (AtlasEntry& entry : atlasTextures_) {
    // No batch of this frame names this texture, so any change in its atlas can wait until a text
    // uses it again.
    if (entry.texture.lastFrame != frame_) {
      continue;
    }
    const Font::Atlas& atlas = entry.font->AtlasFor(entry.rasterSize);
    if (entry.texture.version == atlas.Version()) {
      continue;
    }
    if (!bound) {
      glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      bound = true;
    }
    glBindTexture(GL_TEXTURE_2D, entry.texture.id);
    // A changed size needs new storage; otherwise the whole bitmap is written over the old one in
    // place.
    if (entry.texture.width != atlas.Width() || entry.texture.height != atlas.Height()) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.Width(), atlas.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                   atlas.Pixels().data());
      entry.texture.width = atlas.Width();
      entry.texture.height = atlas.Height();
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas.Width(), atlas.Height(), GL_RED, GL_UNSIGNED_BYTE,
                      atlas.Pixels().data());
    }
    entry.texture.version = atlas.Version();
    // Must be recorded before Submit, which turns this frame's texel coordinates into 0 to 1 ones
    // with it.
    textureSizes_[entry.texture.id] = {entry.texture.width, entry.texture.height};
  }
  if (bound) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
}

// Frees atlases that are full or long unused, with their textures. The index moves on just when
// the entry stays, because erasing shifts the next entry into its place.
void UiRenderer::ForgetUnused() {
  for (std::size_t i = 0; i < atlasTextures_.size();) {
    AtlasEntry& entry = atlasTextures_[i];
    const Font::Atlas& atlas = entry.font->AtlasFor(entry.rasterSize);
    // A full atlas starts over on the next frame with only the glyphs that frame needs.
    const bool full = atlas.Overflowed();
    if (full && !loggedAtlasFull_) {
      loggedAtlasFull_ = true;
      Log::Warning("UiRenderer: the glyph atlas of '" + entry.font->Name() + "' at " +
                   std::to_string(entry.rasterSize) + " px is full; some letters were left out");
    }
    // An atlas last drawn with in frame 100 goes in frame 701, the first whose difference exceeds
    // 600. A full one goes even if it was used in this frame.
    if (full || frame_ - entry.texture.lastFrame > kAtlasIdleFrames) {
      glDeleteTextures(1, &entry.texture.id);
      // GL may hand the same id to a later texture, which must not inherit this size.
      textureSizes_.erase(entry.texture.id);
      // `atlas` refers to what is dropped here, and `entry` to what the next line erases, so
      // neither may be used after that.
      entry.font->DropAtlas(entry.rasterSize);
      atlasTextures_.erase(atlasTextures_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// --- vertices and draw calls ---------------------------------------------------------------------

void UiRenderer::UseTexture(const TextureRef& texture) {
  // Call this before adding the vertices that need the texture, since a new batch starts at the
  // current end of vertices_.
  if (batches_.empty()) {
    batches_.push_back({});
  }
  if (texture.id == 0) {
    return;  // plain colour: any batch takes it
  }
  Batch& last = batches_.back();
  // A batch that has held just plain colour so far takes on the first real texture; its earlier
  // vertices ignore the sampler. So a plain panel, icon A, another panel and icon A again make one
  // draw call, and icon B then starts a second.
  if (last.texture == 0) {
    last.texture = texture.id;
  } else if (last.texture != texture.id) {
    Batch next;
    next.texture = texture.id;
    next.first = static_cast<int>(vertices_.size());
    batches_.push_back(next);
  }
}

void UiRenderer::EmitTriangles(const TextureRef& texture, const std::vector<glm::vec4>& points,
                               const Color& color) {
  if (points.empty()) {
    return;
  }
  UseTexture(texture);
  const std::uint8_t rgba[4] = {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
  const float textured = TexturedAttribute(texture.id, texture.coverage);
  for (const glm::vec4& p : points) {
    // Only the position goes through the element's transform; the texels in z and w are passed on
    // unchanged.
    const glm::vec2 at = transformed_ ? affine_.Apply({p.x, p.y}) : glm::vec2(p.x, p.y);
    vertices_.push_back({at.x, at.y, p.z, p.w, rgba[0], rgba[1], rgba[2], rgba[3], textured});
  }
}

void UiRenderer::EmitQuad(const TextureRef& texture, glm::vec4 rect, glm::vec4 texels,
                          const std::uint8_t rgba[4]) {
  const float t = TexturedAttribute(texture.id, texture.coverage);
  Vertex bl{rect.x, rect.y, texels.x, texels.w, rgba[0], rgba[1], rgba[2], rgba[3], t};
  Vertex br{rect.z, rect.y, texels.z, texels.w, rgba[0], rgba[1], rgba[2], rgba[3], t};
  Vertex tr{rect.z, rect.w, texels.z, texels.y, rgba[0], rgba[1], rgba[2], rgba[3], t};
  Vertex tl{rect.x, rect.w, texels.x, texels.y, rgba[0], rgba[1], rgba[2], rgba[3], t};
  if (transformed_) {
    for (Vertex* v : {&bl, &br, &tr, &tl}) {
      const glm::vec2 at = affine_.Apply({v->x, v->y});
      v->x = at.x;
      v->y = at.y;
    }
  }
  vertices_.insert(vertices_.end(), {bl, br, tr, bl, tr, tl});
}

// Uploads vertices_ and makes one draw call per batch that has vertices. Program, vertex array,
// array buffer and texture end unbound, not as they were found.
void UiRenderer::Submit(int width, int height) {
  // What the scene drawing may rely on afterwards is put back as it was.
  const GLboolean blend = glIsEnabled(GL_BLEND);
  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
  const GLboolean cull = glIsEnabled(GL_CULL_FACE);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  const GLboolean stencil = glIsEnabled(GL_STENCIL_TEST);
  GLint blendFunc[4] = {};
  // Colour and alpha can have different blend factors, so all four are read and later put back
  // with glBlendFuncSeparate.
  glGetIntegerv(GL_BLEND_SRC_RGB, &blendFunc[0]);
  glGetIntegerv(GL_BLEND_DST_RGB, &blendFunc[1]);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendFunc[2]);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &blendFunc[3]);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);

  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Fits the premultiplied colour the fragment shader puts out: white at alpha 0.5 leaves it as
  // 0.5, and over black gives 0.5 + 0 * 0.5 = 0.5. A source factor of GL_SRC_ALPHA would apply
  // alpha twice and give 0.25.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  glUseProgram(program_);
  glUniform2f(screenUniform_, static_cast<float>(width), static_cast<float>(height));
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // A fresh store every frame: the driver need not wait for last frame's draws to finish with it.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  for (std::size_t i = 0; i < batches_.size(); ++i) {
    const Batch& batch = batches_[i];
    // Batches store just their start; each ends where the next begins, and the last at the end of
    // the list.
    const int end = i + 1 < batches_.size() ? batches_[i + 1].first : static_cast<int>(vertices_.size());
    if (end <= batch.first) {
      continue;
    }
    const GLuint texture = batch.texture != 0 ? batch.texture : white_;
    const auto size = textureSizes_.find(texture);
    const glm::ivec2 texels = size != textureSizes_.end() ? size->second : glm::ivec2(1);
    glBindTexture(GL_TEXTURE_2D, texture);
    // On an atlas 512 texels wide, texel 128 becomes 128 / 512 = 0.25 in the vertex shader.
    glUniform2f(texelUniform_, 1.0f / static_cast<float>(texels.x), 1.0f / static_cast<float>(texels.y));
    glDrawArrays(GL_TRIANGLES, batch.first, end - batch.first);
    ++stats_.drawCalls;
  }
  stats_.triangles = static_cast<int>(vertices_.size() / 3);

  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
  glBlendFuncSeparate(static_cast<GLenum>(blendFunc[0]), static_cast<GLenum>(blendFunc[1]),
                      static_cast<GLenum>(blendFunc[2]), static_cast<GLenum>(blendFunc[3]));
  auto restore = [](GLenum cap, GLboolean on) {
    if (on == GL_TRUE) {
      glEnable(cap);
    } else {
      glDisable(cap);
    }
  };
  restore(GL_BLEND, blend);
  restore(GL_DEPTH_TEST, depth);
  restore(GL_CULL_FACE, cull);
  restore(GL_SCISSOR_TEST, scissor);
  restore(GL_STENCIL_TEST, stencil);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

}  // namespace rv
