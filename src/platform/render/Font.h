#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rv {

/// The code points of a UTF-8 string. Every byte that does not start a well-formed sequence (stray
/// continuation bytes, overlong forms, surrogates, values past U+10FFFF, a sequence cut short) becomes
/// one U+FFFD, so any string a player or a file hands us can be laid out.
std::u32string DecodeUtf8(std::string_view text);

/// A TrueType font: its metrics at any pixel size and, per pixel size, a glyph atlas that fills up as
/// texts ask for glyphs. Pixel sizes are em sizes (a 14 px font has a 14 px em square).
///
/// The atlases are plain memory; the UI renderer uploads them when their version changes, so fonts
/// measure and rasterise without a GL context (the layout and the tests use that).
class Font {
 public:
  /// Atlases are drawn at no more than this many pixels; bigger text stretches its glyphs, which keeps
  /// a huge title from filling the atlas with a handful of letters.
  static constexpr int kMaxRasterSize = 160;
  static constexpr int kFirstAtlasSize = 256;
  static constexpr int kMaxAtlasSize = 2048;

  /// One glyph as an atlas holds it. Boxes are in the atlas's raster pixels, y down.
  struct Glyph {
    /// Whether its bitmap is in the atlas (false for blank glyphs and for a full atlas).
    bool inAtlas = false;
    int atlasX = 0;
    int atlasY = 0;
    int width = 0;
    int height = 0;
    /// From the pen, on the baseline, to the bitmap's top-left corner (y down: above is negative).
    int offsetX = 0;
    int offsetY = 0;
  };

  /// The glyphs of one font at one raster size, packed in shelves into one coverage bitmap.
  class Atlas {
   public:
    Atlas(const Font& font, int rasterSize);
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    int RasterSize() const { return rasterSize_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    /// One coverage byte per texel, rows top first.
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    /// Changes whenever a glyph is added or the bitmap grows.
    std::uint64_t Version() const { return version_; }
    /// Whether a glyph was refused because the atlas is at its largest and full.
    bool Overflowed() const { return overflowed_; }
    std::size_t GlyphCount() const { return glyphs_.size(); }

    /// The glyph of that index (see Font::GlyphIndex), rasterised on first use.
    const Glyph& Get(int glyphIndex);

   private:
    bool Reserve(int width, int height, int& x, int& y);
    void Grow();

    const Font& font_;
    int rasterSize_;
    int width_ = kFirstAtlasSize;
    int height_ = kFirstAtlasSize;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<int, Glyph> glyphs_;
    int shelfX_ = 1;  // past the clear texel at the edge
    int shelfY_ = 1;
    int shelfHeight_ = 0;
    std::uint64_t version_ = 1;
    bool overflowed_ = false;
  };

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// Reads a .ttf file; nullptr and `error` set when it is missing or not a font we can read.
  static std::unique_ptr<Font> Load(const std::string& path, std::string* error);
  /// The same from bytes already in memory; `name` is what errors call it.
  static std::unique_ptr<Font> FromBytes(std::vector<std::uint8_t> bytes, const std::string& name,
                                         std::string* error);

  const std::string& Name() const { return name_; }

  /// Font units to pixels at that pixel size.
  float Scale(float pixelSize) const;
  /// Height above the baseline, depth below it (negative) and baseline-to-baseline distance.
  float Ascent(float pixelSize) const { return static_cast<float>(ascent_) * Scale(pixelSize); }
  float Descent(float pixelSize) const { return static_cast<float>(descent_) * Scale(pixelSize); }
  float LineHeight(float pixelSize) const;

  /// The glyph that draws a code point: 0, the font's missing-glyph box, when it has none; -1 for
  /// what draws nothing and takes no room (control characters, byte-order marks).
  int GlyphIndex(char32_t codepoint) const;
  /// Pen advance of a code point in pixels, kerning not included (a tab is four spaces).
  float Advance(char32_t codepoint, float pixelSize) const;
  /// The pen adjustment between two neighbouring code points, in pixels.
  float Kerning(char32_t left, char32_t right, float pixelSize) const;
  /// Width of one line (no '\n' in it): advances plus kerning.
  float LineWidth(std::u32string_view line, float pixelSize) const;
  /// Size of a text of one or more lines: the widest line, and the line count times the line height.
  glm::vec2 Measure(std::string_view utf8, float pixelSize) const;

  /// The atlas for that raster size (1 to kMaxRasterSize), made on first use.
  Atlas& AtlasFor(int rasterSize);
  /// Forgets an atlas nobody draws with any more (after a resize, old sizes pile up otherwise).
  void DropAtlas(int rasterSize);
  std::size_t AtlasCount() const { return atlases_.size(); }

 private:
  struct Info;
  struct CharMetrics {
    int glyph = 0;
    int advance = 0;  // font units
  };
  Font();
  const CharMetrics& Metrics(char32_t codepoint) const;

  std::string name_;
  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<Info> info_;
  int ascent_ = 0;
  int descent_ = 0;
  int lineGap_ = 0;
  mutable std::unordered_map<char32_t, CharMetrics> metrics_;
  std::map<int, std::unique_ptr<Atlas>> atlases_;
};

}  // namespace rv
