/*
 * Draws one frame split into two flat colours before each fixture test, then checks what
 * Screenshot makes of it: the order of the rows read back, a PNG written and loaded again, and
 * calls that have to fail. The frame is already finished when a test body starts, so the tests
 * only read it back and never render. The last test needs no frame and runs outside the fixture.
 */
#include <stb/stb_image.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SceneFixture.h"

namespace rv::test {
namespace {

/// Blue over the top half of the screen, green under it: which way up the rows come is plain.
class ScreenshotTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // A fatal assertion inside the base SetUp only leaves that function, so this check stops the
    // lines below from using a scene that was not fully set up.
    if (HasFatalFailure()) {
      return;
    }
    camera->clearFlags = Camera::ClearFlags::SolidColor;
    camera->backgroundColor = Color::Green();
    // The rectangle is x, y, width, height in shares of the screen with y counted upwards, so this
    // is the lower half.
    camera->rect = {0.0f, 0.0f, 1.0f, 0.5f};
    auto* upper = Make("Upper camera")->AddComponent<Camera>();
    upper->clearFlags = Camera::ClearFlags::SolidColor;
    upper->backgroundColor = Color::Blue();
    upper->rect = {0.0f, 0.5f, 1.0f, 0.5f};
    renderer.Render(engine.world(), kWidth, kHeight);
  }

  static std::string TempPath(const std::string& name) { return ::testing::TempDir() + name; }
};

TEST_F(ScreenshotTest, ReadPixelsGivesTheTopRowFirst) {
  pixels = Screenshot::ReadPixels(kWidth, kHeight);
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
  EXPECT_TRUE(Near(At(0, 0), {0, 0, 255}));
  // The last row of the blue half; the next row, kHeight / 2, must already be green.
  EXPECT_TRUE(Near(At(kWidth - 1, kHeight / 2 - 1), {0, 0, 255}));
  EXPECT_TRUE(Near(At(0, kHeight / 2), {0, 255, 0}));
  EXPECT_TRUE(Near(At(kWidth - 1, kHeight - 1), {0, 255, 0}));
}

TEST_F(ScreenshotTest, ReadPixelsOfNoSizeIsEmpty) {
  EXPECT_TRUE(Screenshot::ReadPixels(0, kHeight).empty());
  EXPECT_TRUE(Screenshot::ReadPixels(kWidth, -1).empty());
}

TEST_F(ScreenshotTest, SavedPngLoadsBackAsTheFrame) {
  pixels = Screenshot::ReadPixels(kWidth, kHeight);
  const std::string path = TempPath("rushvale_screenshot_test.png");
  // A file left by an earlier run could otherwise be loaded in place of this one.
  std::remove(path.c_str());
  std::string error;
  ASSERT_TRUE(Screenshot::SavePng(path, kWidth, kHeight, &error)) << error;

  int w = 0;
  int h = 0;
  int channels = 0;
  stbi_uc* loaded = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(loaded, nullptr) << stbi_failure_reason();
  // Four channels were requested, so the buffer holds w * h * 4 bytes whatever number the file
  // itself reports in channels.
  std::vector<std::uint8_t> image(loaded,
                                  loaded + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(loaded);
  std::remove(path.c_str());
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  for (std::size_t i = 3; i < pixels.size(); i += 4) {
    pixels[i] = 255;  // the file is opaque whatever the framebuffer's alpha
  }
  EXPECT_EQ(image, pixels);
}

TEST_F(ScreenshotTest, UnwritablePathIsAnErrorNotACrash) {
  // The first path lies in a missing directory and the second is a directory itself.
  for (const std::string& path : {std::string("/nonexistent-rushvale-dir/shot.png"), ::testing::TempDir()}) {
    std::string error;
    EXPECT_FALSE(Screenshot::SavePng(path, kWidth, kHeight, &error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  EXPECT_FALSE(Screenshot::SavePng(TempPath("never.png"), 0, 0, nullptr));
}

TEST(ScreenshotWithoutFrame, WritePngRefusesPixelsThatDoNotMakeTheImage) {
  std::string error;
  // A 3 x 2 image needs 24 bytes; this has 23.
  const std::vector<std::uint8_t> tooFew(3 * 2 * 4 - 1, 0);
  EXPECT_FALSE(Screenshot::WritePng(::testing::TempDir() + "short.png", 3, 2, tooFew, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace rv::test
