// The steering's tunings as a recording keeps them: read back exactly, anything else refused.
#include <gtest/gtest.h>

#include "progress/ControlTunings.h"

namespace rv::progress {
namespace {

TEST(ControlTuningsTest, ARecordingsTextGivesBackTheTuningsToTheBit) {
  ControlTunings odd;
  odd.steeringSensitivity = 25;
  odd.stickDeadZone = 50;
  odd.stickSensitivity = 175;
  odd.tiltDeadZone = 0;
  odd.tiltSensitivity = 200;
  odd.tiltCalibration = -0.123456789012345;  // a calibration is whatever the sensor read
  for (const ControlTunings& t : {ControlTunings{}, odd}) {
    const std::optional<ControlTunings> back = ControlTunings::FromText(t.Text());
    ASSERT_TRUE(back.has_value()) << t.Text();
    EXPECT_EQ(*back, t) << t.Text();
  }
  EXPECT_EQ(ControlTunings{}.Text(), "100 15 100 4 100 0x0p+0");
}

TEST(ControlTuningsTest, TextThatIsNotTuningsIsRefused) {
  for (const char* text :
       {"", "100 15 100 4 100", "100 15 100 4 100 0x0p+0 7", "100 15 100 4 100 zero", "24 15 100 4 100 0",
        "100 51 100 4 100 0", "100 15 201 4 100 0", "100 15 100 31 100 0", "100 15 100 -1 100 0",
        "100 15 100 4 100 1.5", "100 15 100 4 100 nan", "100 15.5 100 4 100 0"}) {
    EXPECT_FALSE(ControlTunings::FromText(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace rv::progress
