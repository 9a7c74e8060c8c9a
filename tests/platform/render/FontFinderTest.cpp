/*
 * Checks the choice of a font file at two levels. FontFinder::Choose is fed made-up offers and
 * paths, so its order of preference is tested without touching the disk. Ask and Find then query
 * the fontconfig of the machine itself, which ties that test to the installed fonts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/render/FontFinder.h"
#include "platform/render/UiRenderer.h"

namespace rv {
namespace {

TEST(FontFinderTest, TheFamilyItselfThenTheFallbackThenAStandIn) {
  struct Case {
    const char* what;
    FontFinder::Offer offer;
    bool fallbackExists;
    const char* expected;
  };
  // The three flags of an offer are same family, same style and TrueType, in that order. With
  // nothing usable offered and no fallback on disk, the fallback's path still comes back, so the
  // result is a path but not proof of a file.
  const Case cases[] = {
      {"the family's own file", {"/fc/Own.ttf", true, true, true}, true, "/fc/Own.ttf"},
      {"the family's own file, no fallback", {"/fc/Own.ttf", true, true, true}, false, "/fc/Own.ttf"},
      {"another family: the fallback keeps the look",
       {"/fc/Other.ttf", false, true, true},
       true,
       "/pkg/F.ttf"},
      {"the family in another weight", {"/fc/Own-Bold.ttf", true, false, true}, true, "/pkg/F.ttf"},
      {"another family and no fallback: the stand-in",
       {"/fc/Other.ttf", false, true, true},
       false,
       "/fc/Other.ttf"},
      {"not TrueType: never loaded", {"/fc/Own.pcf.gz", true, true, false}, false, "/pkg/F.ttf"},
      {"nothing offered", {}, false, "/pkg/F.ttf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FontFinder::Choose(c.offer, "/pkg/F.ttf", c.fallbackExists), c.expected) << c.what;
  }
}

// The packaged files come with fonts-dejavu-core; fontconfig must find those very files, so the game
// looks as it did when its fonts had fixed paths, and must find them without the fallback's help.
TEST(FontFinderTest, FontconfigFindsThePackagedDejaVuFiles) {
  for (bool bold : {false, true}) {
    const std::string packaged = bold ? UiRenderer::kBoldFontFallback : UiRenderer::kRegularFontFallback;
    ASSERT_TRUE(std::filesystem::is_regular_file(packaged)) << packaged;
    const FontFinder::Offer offer = FontFinder::Ask(UiRenderer::kFontFamily, bold);
    EXPECT_TRUE(offer.sameFamily && offer.sameStyle && offer.trueType) << offer.file;
    const std::string found = FontFinder::Find(UiRenderer::kFontFamily, bold, "/nonexistent/Fallback.ttf");
    ASSERT_TRUE(std::filesystem::is_regular_file(found)) << found;
    // The comparison is by file identity, so a symlink or another spelling of the path passes. It
    // throws when a file is absent, hence the two assertions before it.
    EXPECT_TRUE(std::filesystem::equivalent(found, packaged)) << found << " is not " << packaged;
  }
}

}  // namespace
}  // namespace rv
