/*
 * Tests text from bytes to pixels: UTF-8 decoding, font loading, measuring, glyph atlases and
 * finally drawing through the interface renderer. The earlier tests work on a Font directly and
 * need no drawing, while the UiDrawTest ones render labels and count the pixels that differ from
 * opaque black. Most of them rely on the DejaVu Sans file being installed, since the expectations
 * on kerning, ink and missing glyphs are about that face.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "UiDrawFixture.h"
#include "platform/render/Font.h"

namespace rv::test {
namespace {

const std::string kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::unique_ptr<Font> LoadRegular() {
  std::string error;
  std::unique_ptr<Font> font = Font::Load(kRegular, &error);
  // A failed EXPECT does not end the test, so each caller asserts that the pointer is not null
  // before using it.
  EXPECT_NE(font, nullptr) << error << " (the fonts come with Debian's fonts-dejavu-core)";
  return font;
}

// --- UTF-8 -----------------------------------------------------------------------------------------

struct Utf8Case {
  // Becomes the suffix of the generated test's name, so it must be unique and hold letters and
  // digits.
  const char* name;
  std::string bytes;
  std::u32string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the raw bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) {
  *os << c.name;
}

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, DecodesWellFormedTextAndReplacesEachBadByte) {
  EXPECT_EQ(DecodeUtf8(GetParam().bytes), GetParam().expected);
}

// One U+FFFD stands for each bad byte, not for each bad sequence: the overlong C0 AF gives two and
// E0 80 AF three, five in all. A sequence cut short does not swallow what follows, so the x after
// E2 82 survives. The embedded zero needs explicit lengths, because a plain literal would end at
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Test,
    ::testing::Values(Utf8Case{"Ascii", "Lap 3", U"Lap 3"},
                      Utf8Case{"TwoThreeAndFourBytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x81",
                               U"\u00E9\u20AC\U0001F3C1"},
                      Utf8Case{"LoneContinuationByte", "a\x80z", U"a\uFFFDz"},
                      Utf8Case{"CutShortAtTheEnd", "ok\xE2\x82", U"ok\uFFFD\uFFFD"},
                      Utf8Case{"CutShortBeforeAscii", "\xE2\x82x", U"\uFFFD\uFFFDx"},
                      Utf8Case{"Overlong", "\xC0\xAF\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"EmbeddedZero", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
                      Utf8Case{"Empty", "", U""}),
    [](const ::testing::TestParamInfo<Utf8Case>& p) { return std::string(p.param.name); });

// --- loading -------------------------------------------------------------------------------------

TEST(FontLoadTest, AMissingOrBrokenFileIsAnErrorNotACrash) {
  std::string error;
  EXPECT_EQ(Font::Load("/nonexistent/Nope.ttf", &error), nullptr);
  EXPECT_EQ(error, "font file '/nonexistent/Nope.ttf' cannot be opened");

  EXPECT_EQ(
      Font::FromBytes({'h', 'e', 'l', 'l', 'o', ' ', 'f', 'o', 'n', 't', 's', '!', '!'}, "text", &error),
      nullptr);
  EXPECT_EQ(error, "font 'text' cannot be read: not a TrueType or OpenType font");

  std::ifstream in(kRegular, std::ios::binary);
  ASSERT_TRUE(in) << kRegular << " is missing (fonts-dejavu-core)";
  const std::vector<std::uint8_t> whole((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  // The cuts reach from the bare four-byte signature to half the file, so loading has to notice
  // both absent tables and tables that run past the end.
  for (std::size_t keep : {std::size_t{4}, std::size_t{100}, std::size_t{4096}, whole.size() / 2}) {
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
    // Cleared so that the message of the previous cut cannot satisfy the check below.
    error.clear();
    EXPECT_EQ(Font::FromBytes(cut, "cut", &error), nullptr) << keep << " bytes";
    EXPECT_EQ(error.rfind("font 'cut' cannot be read: ", 0), 0u) << error;
  }
  // Shows that the bytes were read properly and that the cuts alone made the loads above fail.
  EXPECT_NE(Font::FromBytes(whole, "whole", &error), nullptr);
}

// --- measuring -----------------------------------------------------------------------------------

TEST(FontMeasureTest, WidthsAddUpAndScaleWithTheSize) {
  auto font = LoadRegular();
  ASSERT_NE(font, nullptr);
  const float h = font->Measure("H", 20).x;
  EXPECT_GT(h, 10.0f);
  EXPECT_FLOAT_EQ(font->Measure("HHHH", 20).x, 4 * h) << "no kerning between two H";
  EXPECT_NEAR(font->Measure("Lap time", 40).x, 2 * font->Measure("Lap time", 20).x, 1e-3f);
  EXPECT_FLOAT_EQ(font->Measure("", 20).x, 0.0f);
  EXPECT_FLOAT_EQ(font->Measure("\t", 20).x, 4 * font->Measure(" ", 20).x);
  // The literal is split before B because B is a hex digit and would otherwise be taken into the
  // \xBF escape.
  EXPECT_FLOAT_EQ(font->Measure("A\x01\xEF\xBB\xBF"
                                "B",
                                20)
                      .x,
                  font->Measure("AB", 20).x)
      << "control characters and byte-order marks take no room";
  EXPECT_LT(font->Measure("AV", 40).x, font->Measure("A", 40).x + font->Measure("V", 40).x) << "kerned pair";
}

TEST(FontMeasureTest, LinesStackByTheLineHeightAndTheWidestCounts) {
  auto font = LoadRegular();
  ASSERT_NE(font, nullptr);
  const float line = font->LineHeight(30);
  // The descent is negative, below the baseline, so subtracting it adds to the height. The
  // tolerance is 3 units at size 30.
  EXPECT_NEAR(line, 30 * (font->Ascent(1) - font->Descent(1)), 30 * 0.1f) << "about an em and a sixth";
  const glm::vec2 one = font->Measure("Best", 30);
  const glm::vec2 three = font->Measure("Best\nLap time: 1:02.5\nX", 30);
  EXPECT_FLOAT_EQ(one.y, line);
  EXPECT_FLOAT_EQ(three.y, 3 * line);
  EXPECT_FLOAT_EQ(three.x, font->Measure("Lap time: 1:02.5", 30).x);
  EXPECT_FLOAT_EQ(font->Measure("a\n", 30).y, 2 * line) << "a trailing newline opens an empty line";
}

// --- glyphs and atlases ----------------------------------------------------------------------------

TEST(FontAtlasTest, UnknownCodePointsGetTheBoxAndInvisibleOnesNothing) {
  auto font = LoadRegular();
  ASSERT_NE(font, nullptr);
  EXPECT_GT(font->GlyphIndex(U'A'), 0);
  // Index 0 is the missing-glyph box and takes part in drawing, whereas -1 below marks a character
  // to skip altogether.
  EXPECT_EQ(font->GlyphIndex(U'\U0010FFFD'), 0) << "a private-use code point has no glyph";
  EXPECT_EQ(font->GlyphIndex(U'\n'), -1);
  EXPECT_EQ(font->GlyphIndex(U'\uFEFF'), -1);
  Font::Atlas& atlas = font->AtlasFor(24);
  const Font::Glyph& box = atlas.Get(0);
  EXPECT_TRUE(box.inAtlas) << "the missing-glyph box has ink";
  EXPECT_FALSE(atlas.Get(font->GlyphIndex(U' ')).inAtlas) << "a space has none";
}

TEST(FontAtlasTest, AGrowingAtlasKeepsTheGlyphsItHad) {
  auto font = LoadRegular();
  ASSERT_NE(font, nullptr);
  Font::Atlas& atlas = font->AtlasFor(64);
  EXPECT_EQ(&atlas, &font->AtlasFor(64)) << "one atlas per size";
  // Held by value, so the position noted before the atlas grows is the one read again afterwards.
  const Font::Glyph first = atlas.Get(font->GlyphIndex(U'R'));
  ASSERT_TRUE(first.inAtlas);
  // Asks the atlas for its pixels and width on each call, since both may change with growth. The
  // row stride is the current width, so equal copies mean the glyph kept its atlas position and
  // its content.
  auto copy = [&](const Font::Glyph& g) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        out.push_back(atlas.Pixels()[static_cast<std::size_t>(g.atlasY + y) * atlas.Width() + g.atlasX + x]);
      }
    }
    return out;
  };
  const std::vector<std::uint8_t> before = copy(first);
  // Requires solid ink, as two blank copies would also compare equal.
  EXPECT_GT(std::count_if(before.begin(), before.end(), [](std::uint8_t v) { return v == 255; }), 20);
  const int width = atlas.Width();
  const int height = atlas.Height();
  for (char32_t c = 0x21; c < 0x17F; ++c) {
    atlas.Get(font->GlyphIndex(c));
  }
  // Compares areas, so growth in either direction counts.
  ASSERT_GT(atlas.Width() * atlas.Height(), width * height)
      << "300 glyphs at 64 px do not fit the first bitmap";
  EXPECT_EQ(copy(first), before);
  EXPECT_FALSE(atlas.Overflowed());
}

TEST(FontAtlasTest, AFullAtlasRefusesMoreGlyphsWithoutFailing) {
  auto font = LoadRegular();
  ASSERT_NE(font, nullptr);
  // The size asked for is far above the limit and is clamped, which makes the glyphs large enough
  // to fill the biggest bitmap soon.
  Font::Atlas& atlas = font->AtlasFor(10000);
  EXPECT_EQ(atlas.RasterSize(), Font::kMaxRasterSize);
  int placed = 0;
  // Stops at the first refusal; the bound of 3000 ends the loop if none comes.
  for (int glyph = 1; glyph < 3000 && !atlas.Overflowed(); ++glyph) {
    placed += atlas.Get(glyph).inAtlas ? 1 : 0;
  }
  EXPECT_TRUE(atlas.Overflowed());
  EXPECT_EQ(atlas.Width(), Font::kMaxAtlasSize);
  EXPECT_EQ(atlas.Height(), Font::kMaxAtlasSize);
  EXPECT_GT(placed, 100);
  // Dropping by the clamped size empties the list, which shows that the request for 10000 was
  // filed under kMaxRasterSize. The reference taken above must not be used from here on.
  font->DropAtlas(Font::kMaxRasterSize);
  EXPECT_EQ(font->AtlasCount(), 0u);
  EXPECT_FALSE(font->AtlasFor(Font::kMaxRasterSize).Overflowed()) << "a new atlas starts empty";
}

// --- drawing any text ----------------------------------------------------------------------------

TEST_F(UiDrawTest, AnyBytesDrawWithoutFailingAndUnknownGlyphsShowAsBoxes) {
  GameObject* canvas = MakeCanvas();
  Text* label = Label(MakeBox("Label", canvas, 0, 0, 640, 360), "", 24, Color::White());
  // The fixed seed gives the same byte strings on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // Drawn as int and cast later, because the standard does not allow character types in this
  // distribution.
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 64);
  for (int i = 0; i < 100; ++i) {
    label->text.clear();
    for (int n = length(random); n > 0; --n) {
      label->text.push_back(static_cast<char>(byte(random)));
    }
    renderer->Draw(engine.world(), 640, 360);
  }
  // OpenGL keeps an error until it is asked for, so one check covers all hundred draws.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  label->text = "\xF4\x8F\xBF\xBD";  // U+10FFFD, which no font of ours has
  EXPECT_GT(Render(640, 360).Find(Not({0, 0, 0, 255})).count, 20);
  // A byte-order mark, control characters, a tab and a carriage return: the tab has width, but
  // none of them leaves ink.
  label->text = "\xEF\xBB\xBF\x01\x02\t\r";
  EXPECT_EQ(Render(640, 360).Find(Not({0, 0, 0, 255})).count, 0);
}

TEST_F(UiDrawTest, HugeAndTinyFontSizesDrawWithinReason) {
  GameObject* canvas = MakeCanvas();
  Text* label = Label(MakeBox("Label", canvas, 0, 0, 1280, 720), "8", 600, Color::White());
  // The upper bound of a region is exclusive, so the difference is the height of the ink in
  // pixels.
  const Pixels::Region big = Render(1280, 720).Find(Not({0, 0, 0, 255}));
  EXPECT_GT(big.y1 - big.y0, 350) << "a glyph past the largest raster size is stretched, not clipped";
  label->fontSize = 0;
  EXPECT_EQ(Render(1280, 720).Find(Not({0, 0, 0, 255})).count, 0);
  label->fontSize = -5;
  EXPECT_EQ(Render(1280, 720).Find(Not({0, 0, 0, 255})).count, 0);
  // About 1.07 thousand million, to strain the size arithmetic. What is drawn is left open; the
  // call has to return without a GL error.
  label->fontSize = 1 << 30;
  Render(1280, 720);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace rv::test
