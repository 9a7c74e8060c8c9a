// The bindings as a recording keeps them: read back exactly, anything else refused.
#include <gtest/gtest.h>

#include <string>

#include "progress/ControlBindings.h"

namespace rv::progress {
namespace {

TEST(ControlBindingsTest, ARecordingsTextGivesBackTheTable) {
  ControlBindings rebound = ControlBindings::Defaults();
  // One key with two buttons, nothing at all, and two keys with no button: lists of length 0, 1
  // and 2 all have to survive the text.
  rebound[DriverAction::SteerLeft] = {{Key::J}, {GamepadButton::LeftShoulder, GamepadButton::RightShoulder}};
  rebound[DriverAction::Pause] = {};  // an action may end up with nothing
  rebound[DriverAction::Camera] = {{Key::F12, Key::Alpha0}, {}};
  for (const ControlBindings& b : {ControlBindings::Defaults(), rebound}) {
    const auto back = ControlBindings::FromText(b.Text());
    ASSERT_TRUE(back.has_value()) << b.Text();
    EXPECT_EQ(*back, b) << b.Text();
  }
}

TEST(ControlBindingsTest, TextThatIsNotATableIsRefused) {
  const std::string good = ControlBindings::Defaults().Text();
  const std::string none = std::to_string(static_cast<int>(Key::None));
  const std::string pastKeys = std::to_string(kKeyCount);
  const std::string pastButtons = std::to_string(kGamepadButtonCount);
  // The empty text aside, adding ";/" to the eight default entries makes nine and cutting at the
  // last ';' leaves seven. The other cases keep eight entries and spoil only the first, so it is
  // the entry that gets them refused and not the count.
  const std::string bad[] = {"",
                             good + ";/",                       // nine actions
                             good.substr(0, good.rfind(';')),   // seven
                             none + "/;/;/;/;/;/;/;/",          // no key
                             pastKeys + "/;/;/;/;/;/;/;/",      // past the keys there are
                             "/" + pastButtons + ";/;/;/;/;/;/;/",
                             "8,/;/;/;/;/;/;/;/",
                             "8;/;/;/;/;/;/;/",
                             "x/;/;/;/;/;/;/;/",
                             "-1/;/;/;/;/;/;/;/",
                             "123456/;/;/;/;/;/;/;/"};
  for (const std::string& text : bad) {
    EXPECT_FALSE(ControlBindings::FromText(text).has_value()) << '"' << text << '"';
  }
  // The same eight empty entries that pad the bad texts are accepted by themselves, so the padding
  // is not what got those refused.
  EXPECT_TRUE(ControlBindings::FromText("/;/;/;/;/;/;/;/").has_value()) << "nothing bound is still a table";
}

}  // namespace
}  // namespace rv::progress
