/*
 * Loads fonts through stb_truetype, measures text with them and rasterises their glyphs into
 * growing bitmaps. FromBytes checks the table directory before stb parses the data, and the font
 * then keeps those bytes for as long as it lives. Measuring goes from Measure through LineWidth to
 * the metrics cached per code point, which are in font units until Scale turns them into pixels.
 * For drawing, AtlasFor picks the bitmap of a raster size and its Get finds room for a glyph,
 * renders it and raises the version, which tells holders of a copy that it is out of date.
 */
#include "platform/render/Font.h"

// Debian's libstb.so carries the compiled stb_truetype, so only the declarations are included here.
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace rv {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Font files store numbers with the high byte first. Neither reader checks bounds, so the caller
// must have compared `at` with the size.
std::uint32_t ReadU16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 8) | b[at + 1];
}
std::uint32_t ReadU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (ReadU16(b, at) << 16) | ReadU16(b, at + 2);
}

// stb_truetype trusts the file it reads. The fonts are ours, but a truncated or wrong file must be an
// error and not a read past the end, so the table directory is checked against the file's length.
bool LooksLikeTrueType(const std::vector<std::uint8_t>& b, std::string* why) {
  if (b.size() < 12) {
    *why = "too short to be a font";
    return false;
  }
  const std::uint32_t tag = ReadU32(b, 0);
  if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4F54544Fu /* OTTO */) {
    *why = "not a TrueType or OpenType font";
    return false;
  }
  const std::size_t tables = ReadU16(b, 4);
  // A 12-byte header comes first, then 16 bytes per table: nine tables need 156 bytes.
  if (tables == 0 || b.size() < 12 + tables * 16) {
    *why = "its table directory is cut short";
    return false;
  }
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t entry = 12 + i * 16;
    // Both are 64 bits wide so that their sum cannot wrap: offset 0xFFFFFFFF plus length 2 would
    // come out as 1 in 32 bits and pass the check.
    const std::uint64_t offset = ReadU32(b, entry + 8);
    const std::uint64_t length = ReadU32(b, entry + 12);
    if (offset + length > b.size()) {
      *why = "a table runs past the end of the file";
      return false;
    }
  }
  return true;
}

bool IsInvisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || c == 0xFEFF || c == 0x2028 ||
         c == 0x2029;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char lead = s[i];
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs a sequence of this length; anything below it was written
    // overlong, as E0 80 80 is for 0.
    char32_t least = 0;
    // C0 and C1 are left out because they could only begin overlong forms, and F5 upwards because
    // they would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      cp = lead & 0x1Fu;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      cp = lead & 0x0Fu;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      cp = lead & 0x07u;
      least = 0x10000;
    } else {
      out.push_back(kReplacement);  // a continuation byte on its own, or a lead no sequence has
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (s[j] & 0xC0u) != 0x80u) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
      // sign.
      cp = (cp << 6) | (s[j] & 0x3Fu);
    }
    if (ok && (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
      ok = false;
    }
    if (!ok) {
      // Only the bad lead is replaced; what follows it is read again as the start of something new.
      out.push_back(kReplacement);
      // Moves one byte on, not to j, so E2 41 gives U+FFFD and then the letter A.
      ++i;
      continue;
    }
    out.push_back(cp);
    i = j;
  }
  return out;
}

// Defined here so that Font.h needs no stb header.
struct Font::Info {
  stbtt_fontinfo stb{};
};

Font::Font() : info_(std::make_unique<Info>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error != nullptr) {
      *error = "font file '" + path + "' cannot be opened";
    }
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FromBytes(std::move(bytes), path, error);
}

std::unique_ptr<Font> Font::FromBytes(std::vector<std::uint8_t> bytes, const std::string& name,
                                      std::string* error) {
  std::string why;
  if (!LooksLikeTrueType(bytes, &why)) {
    if (error != nullptr) {
      *error = "font '" + name + "' cannot be read: " + why;
    }
    return nullptr;
  }
  std::unique_ptr<Font> font(new Font());
  font->name_ = name;
  font->bytes_ = std::move(bytes);
  // stb keeps a pointer into bytes_ rather than a copy, so the bytes must be in their final place
  // before this call and must not be changed or resized afterwards.
  if (stbtt_InitFont(&font->info_->stb, font->bytes_.data(), 0) == 0) {
    if (error != nullptr) {
      *error = "font '" + name + "' cannot be read: its tables are incomplete";
    }
    return nullptr;
  }
  stbtt_GetFontVMetrics(&font->info_->stb, &font->ascent_, &font->descent_, &font->lineGap_);
  // The descent is normally negative, so the difference is the full height from lowest to highest.
  if (font->ascent_ - font->descent_ <= 0) {
    if (error != nullptr) {
      *error = "font '" + name + "' cannot be read: it has no line height";
    }
    return nullptr;
  }
  return font;
}

float Font::Scale(float pixelSize) const {
  // Maps the em square, not ascent to descent: with 1000 units to the em, 20 px gives 0.02 pixels
  // a unit.
  return stbtt_ScaleForMappingEmToPixels(&info_->stb, pixelSize);
}

float Font::LineHeight(float pixelSize) const {
  return static_cast<float>(ascent_ - descent_ + lineGap_) * Scale(pixelSize);
}

// Looks a code point up once and caches the result, so a const call may still write to metrics_.
// The returned reference survives later insertions, because an unordered_map does not move its
// elements.
const Font::CharMetrics& Font::Metrics(char32_t codepoint) const {
  auto it = metrics_.find(codepoint);
  if (it != metrics_.end()) {
    return it->second;
  }
  CharMetrics m;
  if (IsInvisible(codepoint)) {
    // The advance stays 0, so the pen does not move for these.
    m.glyph = -1;
  } else {
    m.glyph = stbtt_FindGlyphIndex(&info_->stb, static_cast<int>(codepoint));
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&info_->stb, m.glyph, &advance, &bearing);
    m.advance = advance;
  }
  return metrics_.emplace(codepoint, m).first->second;
}

int Font::GlyphIndex(char32_t codepoint) const {
  return Metrics(codepoint).glyph;
}

float Font::Advance(char32_t codepoint, float pixelSize) const {
  // Has to come before the look-up, since a tab counts as invisible there and would get no width.
  if (codepoint == U'\t') {
    return 4.0f * Advance(U' ', pixelSize);
  }
  return static_cast<float>(Metrics(codepoint).advance) * Scale(pixelSize);
}

float Font::Kerning(char32_t left, char32_t right, float pixelSize) const {
  const int a = Metrics(left).glyph;
  const int b = Metrics(right).glyph;
  // Glyph 0 is the missing-glyph box and -1 draws nothing, so neither is kerned. A font with
  // neither a kern nor a GPOS table skips the search for pairs.
  if (a <= 0 || b <= 0 || (info_->stb.kern == 0 && info_->stb.gpos == 0)) {
    return 0.0f;
  }
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&info_->stb, a, b)) * Scale(pixelSize);
}

float Font::LineWidth(std::u32string_view line, float pixelSize) const {
  float width = 0.0f;
  char32_t previous = 0;
  for (char32_t c : line) {
    // 0 stands for no character yet, so the first one gets no kerning.
    if (previous != 0) {
      width += Kerning(previous, c, pixelSize);
    }
    width += Advance(c, pixelSize);
    previous = c;
  }
  return width;
}

glm::vec2 Font::Measure(std::string_view utf8, float pixelSize) const {
  const std::u32string text = DecodeUtf8(utf8);
  float widest = 0.0f;
  int lines = 1;
  std::size_t start = 0;
  // Each '\n' opens another line even when nothing follows it: "ab\n" is two lines high, and an
  // empty text is one.
  while (true) {
    const std::size_t end = text.find(U'\n', start);
    const std::u32string_view line(text.data() + start,
                                   (end == std::u32string::npos ? text.size() : end) - start);
    widest = std::max(widest, LineWidth(line, pixelSize));
    if (end == std::u32string::npos) {
      break;
    }
    ++lines;
    start = end + 1;
  }
  return {widest, static_cast<float>(lines) * LineHeight(pixelSize)};
}

Font::Atlas& Font::AtlasFor(int rasterSize) {
  // Clamped before the look-up, so sizes 200 and 300 share the atlas of 160.
  rasterSize = std::clamp(rasterSize, 1, kMaxRasterSize);
  auto it = atlases_.find(rasterSize);
  if (it == atlases_.end()) {
    // The atlas keeps a reference to this font and must not be used after the font is gone.
    it = atlases_.emplace(rasterSize, std::make_unique<Atlas>(*this, rasterSize)).first;
  }
  return *it->second;
}

void Font::DropAtlas(int rasterSize) {
  // References that AtlasFor gave out for this size dangle from here on.
  atlases_.erase(rasterSize);
}

// --- the atlas -----------------------------------------------------------------------------------

Font::Atlas::Atlas(const Font& font, int rasterSize)
    : font_(font), rasterSize_(rasterSize), pixels_(static_cast<std::size_t>(width_) * height_, 0) {}

const Font::Glyph& Font::Atlas::Get(int glyphIndex) {
  auto it = glyphs_.find(glyphIndex);
  if (it != glyphs_.end()) {
    return it->second;
  }
  Glyph g;
  const float scale = font_.Scale(static_cast<float>(rasterSize_));
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  // For -1 the box stays all zero, so the glyph is stored as a blank.
  if (glyphIndex >= 0) {
    stbtt_GetGlyphBitmapBox(&font_.info_->stb, glyphIndex, scale, scale, &x0, &y0, &x1, &y1);
  }
  g.width = x1 - x0;
  g.height = y1 - y0;
  g.offsetX = x0;
  g.offsetY = y0;
  if (g.width > 0 && g.height > 0) {
    int x = 0;
    int y = 0;
    // Reserve may grow the bitmap, which replaces pixels_ and changes width_, so the address and
    // the row stride below must be taken after it.
    if (Reserve(g.width, g.height, x, y)) {
      g.inAtlas = true;
      g.atlasX = x;
      g.atlasY = y;
      stbtt_MakeGlyphBitmap(&font_.info_->stb, &pixels_[static_cast<std::size_t>(y) * width_ + x], g.width,
                            g.height, width_, scale, scale, glyphIndex);
      ++version_;
    } else {
      // The glyph is still cached, with its size but without a place, so later calls do not try to
      // fit it again.
      overflowed_ = true;
    }
  }
  return glyphs_.emplace(glyphIndex, g).first->second;
}

// Shelves: glyphs go left to right along the current row, a new row opens below when one does not fit,
// and the bitmap doubles (the shorter side first) when no row is left. One texel of clear space around
// every glyph keeps linear filtering from picking up a neighbour.
bool Font::Atlas::Reserve(int width, int height, int& x, int& y) {
  constexpr int kPad = 1;
  // Turned away at once: such a glyph would not fit even the largest bitmap, and the loop below
  // would grow it to the limit for nothing.
  if (width + 2 * kPad > kMaxAtlasSize || height + 2 * kPad > kMaxAtlasSize) {
    return false;
  }
  while (true) {
    if (shelfX_ + width + kPad > width_) {
      // This row is full: the next one starts below it.
      shelfY_ += shelfHeight_;
      shelfX_ = kPad;
      // Back to 0 so that another pass, after growing for a glyph wider than the bitmap, does not
      // move the row down a second time.
      shelfHeight_ = 0;
    }
    if (shelfX_ + width + kPad <= width_ && shelfY_ + height + kPad <= height_) {
      x = shelfX_;
      y = shelfY_;
      // A first glyph of 20 by 30 lands at (1, 1) and leaves shelfX_ at 22 and shelfHeight_ at 31,
      // so the next row starts at y = 32.
      shelfX_ += width + kPad;
      shelfHeight_ = std::max(shelfHeight_, height + kPad);
      return true;
    }
    if (width_ >= kMaxAtlasSize && height_ >= kMaxAtlasSize) {
      return false;
    }
    Grow();
  }
}

void Font::Atlas::Grow() {
  // Taller first: a taller bitmap keeps every row it has, a wider one leaves the old rows' ends empty.
  const bool wider = width_ < kMaxAtlasSize && (width_ < height_ || height_ >= kMaxAtlasSize);
  const int newWidth = wider ? width_ * 2 : width_;
  const int newHeight = wider ? height_ : height_ * 2;
  std::vector<std::uint8_t> grown(static_cast<std::size_t>(newWidth) * newHeight, 0);
  // Copied row by row because the stride may have changed. Glyphs keep their texel positions, but
  // those positions as fractions of the bitmap's size do not stay the same.
  for (int row = 0; row < height_; ++row) {
    std::memcpy(&grown[static_cast<std::size_t>(row) * newWidth],
                &pixels_[static_cast<std::size_t>(row) * width_], static_cast<std::size_t>(width_));
  }
  pixels_ = std::move(grown);
  width_ = newWidth;
  height_ = newHeight;
  ++version_;
}

}  // namespace rv
