// Eases: the ends are fixed for every ease, and the shapes show at their known points.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/tween/Ease.h"

namespace rv {
namespace {

constexpr Ease kAll[] = {Ease::Linear,    Ease::InSine, Ease::OutSine,
                         Ease::InOutSine, Ease::InBack, Ease::OutBack};

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  for (Ease e : kAll) {
    EXPECT_NEAR(EaseValue(e, 0.0f), 0.0f, 1e-6f) << static_cast<int>(e);
    EXPECT_NEAR(EaseValue(e, 1.0f), 1.0f, 1e-6f) << static_cast<int>(e);
  }
}

TEST(EaseTest, KnownPoints) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},         {Ease::InSine, 0.5f, 0.2928932f},
      {Ease::OutSine, 0.5f, 0.7071068f},    {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
  }
}

TEST(EaseTest, BackEasesOvershootOnTheirOwnSideOnly) {
  float lowest = 0.0f;
  float highest = 0.0f;
  for (int i = 0; i <= 100; ++i) {
    const float t = static_cast<float>(i) / 100.0f;
    lowest = std::min(lowest, EaseValue(Ease::InBack, t));
    highest = std::max(highest, EaseValue(Ease::OutBack, t));
    EXPECT_LE(EaseValue(Ease::InBack, t), 1.0f + 1e-6f);
    EXPECT_GE(EaseValue(Ease::OutBack, t), -1e-6f);
  }
  // About a tenth of the change, the usual amount of a back ease.
  EXPECT_NEAR(lowest, -0.1f, 0.01f);
  EXPECT_NEAR(highest, 1.1f, 0.01f);
}

}  // namespace
}  // namespace rv
