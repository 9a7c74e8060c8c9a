/*
 * Checks how an Image treats a fill amount: finite and infinite values end up between 0 and 1, and
 * NaN leaves the old value standing and logs an error naming the object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "UiFixture.h"
#include "platform/ui/Image.h"

namespace rv::test {
namespace {

struct FillCase {
  float set;
  float expected;
};

void PrintTo(const FillCase& c, std::ostream* os) {
  *os << "set " << c.set << ", expect " << c.expected;
}

class ImageFillTest : public UiTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFillTest, FillAmountIsClampedToZeroToOne) {
  auto* image = Make("loadingbar")->AddComponent<Image>();
  // 0.5 is no case's expected result, so a set that was ignored would show.
  image->SetFillAmount(0.5f);
  image->SetFillAmount(GetParam().set);
  EXPECT_EQ(image->FillAmount(), GetParam().expected);
}

constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Values, ImageFillTest,
                         ::testing::Values(FillCase{-0.25f, 0.0f}, FillCase{0.0f, 0.0f}, FillCase{0.3f, 0.3f},
                                           FillCase{1.0f, 1.0f}, FillCase{1.75f, 1.0f}, FillCase{kInf, 1.0f},
                                           FillCase{-kInf, 0.0f}));

TEST_F(UiTest, AFillThatKeepsGrowingStopsAtExactlyOneAndANonNumberIsRefused) {
  LogCapture log;
  auto* image = Make("imageComp")->AddComponent<Image>();
  image->SetFillAmount(0.0f);
  // A loading bar adds speed x frame time each frame and starts over when it reads exactly 1.
  int frames = 0;
  // The steps read about 0.3, 0.6 and 0.9, then 1.2 is cut to 1, hence four frames. The cap of 100
  // ends the loop if exactly 1 is never reached.
  while (image->FillAmount() != 1.0f && frames < 100) {
    image->SetFillAmount(image->FillAmount() + 0.3f);
    ++frames;
  }
  EXPECT_EQ(image->FillAmount(), 1.0f);
  EXPECT_EQ(frames, 4);

  image->SetFillAmount(std::nanf(""));
  EXPECT_EQ(image->FillAmount(), 1.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Image on 'imageComp': the fill amount must be a number"));
}

}  // namespace
}  // namespace rv::test
