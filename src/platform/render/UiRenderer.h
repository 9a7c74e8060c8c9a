#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Color.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayout.h"

namespace rv {

class Font;
class GameObject;
class Image;
class SpriteLibrary;
class Text;
class World;

/// Draws the interface over the 3D view: every active canvas in the world, lowest sortingOrder first
/// (ties in creation order), on the current OpenGL ES 3.0 context and into whatever framebuffer is
/// bound.
///
/// Inside a canvas the tree is drawn parents first and later siblings over earlier ones; inactive
/// objects draw nothing, and neither does anything below them; a switched-off image or text hides
/// only itself. Every element is laid out as RectTransform::ScreenRect lays it out from
/// Canvas::RootRect (so what is drawn is where the pointer finds it): from its parent's rectangle, an
/// object without a RectTransform passing its parent's on, in canvas units, then scaled to pixels by
/// Canvas::ScaleFactor. A canvas below another canvas is drawn as part of the outer one's tree. Then
/// each element is turned and scaled by its transform and its parents' (see UiLayout, which does the
/// whole walk for the renderer and for whatever reads the screen back).
/// Everything is drawn with the product of the CanvasGroup alphas on it and above it.
///
/// Images fill their rectangle (or the part their fill amount shows), turned counter-clockwise by
/// `rotation` degrees about its centre, tinted by their colour and by the Button::Tint() of a button
/// on the same object. A simple image of a sprite with a border (see SpriteLibrary) keeps its corners'
/// size as it stretches. An unknown sprite draws as a plain rectangle and is logged once.
///
/// Texts are set in DejaVu Sans (bold in DejaVu Sans Bold) at fontSize x the canvas scale, rounded to
/// whole pixels, one line per '\n', placed in their rectangle by `alignment`. Lines are not wrapped and
/// a text longer than its rectangle runs past it rather than losing letters. A code point the font has
/// no glyph for draws as the font's missing-glyph box.
///
/// Every quad of a frame goes into one vertex buffer; a draw call is made only where the texture
/// changes, so plain rectangles never break a run of text or sprites. (Binding several textures to one
/// call and choosing per vertex was tried: on the software rasteriser the shader then pays for every
/// texture on every pixel, which costs more than the calls it saves.)
class UiRenderer {
 public:
  static constexpr const char* kFontFamily = "DejaVu Sans";
  static constexpr const char* kRegularFontFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldFontFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  struct Settings {
    /// Font files; empty finds DejaVu Sans (Bold) through fontconfig, with Debian's packaged files
    /// below as the fallback.
    std::string regularFont;
    std::string boldFont;
    /// nullptr draws from SpriteLibrary::Shared().
    SpriteLibrary* sprites = nullptr;
  };

  /// What the last Draw did.
  struct Stats {
    int canvases = 0;
    int triangles = 0;
    int drawCalls = 0;
  };

  UiRenderer();
  explicit UiRenderer(Settings settings);
  /// Frees its GL objects when a GL context is still current.
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  /// Builds the shaders and buffers on the current context and loads the fonts. False, with `error`
  /// set, when no context is current or the shaders do not build. A font that cannot be loaded is
  /// logged as an error and its texts are not drawn; that does not fail Init.
  bool Init(std::string* error);
  /// Draws the world's canvases for a drawable of that many pixels. Leaves blending (and its
  /// function), depth, stencil and scissor tests, culling and the viewport as it found them, and no
  /// program, vertex array, buffer or texture bound.
  void Draw(World& world, int width, int height);

  /// Kinds of texture the interface samples, as a driver may compile a program for each apart:
  /// none (white), a sprite with its mipmaps and a glyph atlas, each with sides of a power of two
  /// and not.
  static constexpr std::size_t kWarmUpKinds = 5;
  /// Draws one pixel with kind `kind` (0 to kWarmUpKinds - 1) in the interface's state, so that a
  /// driver compiling at first draws has done so. Call it before a frame: the pixel is that frame's
  /// to draw over. The warm-up's own textures are made at the first call.
  void WarmUp(std::size_t kind);

  bool Ready() const { return ready_; }
  const Stats& LastStats() const { return stats_; }
  /// The font texts use (bold or not); nullptr when it could not be loaded.
  Font* FontFor(bool bold) const;

 private:
  struct Vertex {
    float x, y;
    float u, v;  // texels of the bound texture; the shader divides by its size
    std::uint8_t r, g, b, a;
    float textured;
  };
  struct Batch {
    unsigned texture = 0;  // 0: no textured quad yet, any texture will do
    int first = 0;
  };
  /// A texture this renderer made, and the version of the pixels it holds.
  struct CachedTexture {
    unsigned id = 0;
    int width = 0;
    int height = 0;
    std::uint64_t version = 0;
    std::uint64_t lastFrame = 0;
  };
  /// What a quad samples: id 0 is none (plain colour). Sizes are in texels.
  struct TextureRef {
    unsigned id = 0;
    int width = 1;
    int height = 1;
    /// One coverage channel (a glyph atlas), read into all four by the shader.
    bool coverage = false;
  };
  /// The texture of one font's atlas at one raster size; the pair is kept so that unused atlases can go.
  struct AtlasEntry {
    Font* font = nullptr;
    int rasterSize = 0;
    CachedTexture texture;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  void EmitElement(const UiLayout::Element& element);
  void EmitImage(const Image& image, const RectTransform::Rect& px, float alpha, float scale);
  void EmitText(const Text& text, const RectTransform::Rect& px, float alpha, float scale);
  /// A triangle list of (position, texel) points in one colour.
  void EmitTriangles(const TextureRef& texture, const std::vector<glm::vec4>& points, const Color& color);
  void EmitQuad(const TextureRef& texture, glm::vec4 rect, glm::vec4 texels, const std::uint8_t rgba[4]);
  /// Makes the current draw call one that samples `texture`, opening a new call if it samples another.
  void UseTexture(const TextureRef& texture);
  TextureRef SpriteTexture(const std::string& name, glm::vec4* border);
  TextureRef AtlasTexture(Font& font, int rasterSize);
  void UploadAtlases();
  void Submit(int width, int height);
  /// The warm-up's textures: a sprite and an atlas, each with sides of a power of two and not.
  std::vector<TextureRef> WarmUpTextures();
  void ForgetUnused();
  void Release();

  Settings settings_;
  SpriteLibrary* sprites_ = nullptr;
  std::unique_ptr<Font> regular_;
  std::unique_ptr<Font> bold_;
  bool ready_ = false;
  unsigned program_ = 0;
  unsigned vao_ = 0;
  unsigned vbo_ = 0;
  unsigned white_ = 0;
  std::vector<TextureRef> warmUpTextures_;
  int screenUniform_ = -1;
  int texelUniform_ = -1;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::unordered_map<std::string, CachedTexture, NameHash, std::equal_to<>> spriteTextures_;
  std::vector<AtlasEntry> atlasTextures_;
  std::unordered_map<unsigned, glm::ivec2> textureSizes_;
  std::unordered_set<std::string> loggedSprites_;
  bool loggedAtlasFull_ = false;
  std::uint64_t frame_ = 0;
  Stats stats_;
  // The turn and scale of the element being emitted, applied to every vertex it makes.
  UiLayout::Affine affine_;
  bool transformed_ = false;
};

}  // namespace rv
