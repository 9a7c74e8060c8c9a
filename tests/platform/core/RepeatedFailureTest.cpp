// A step that fails every frame is logged once in full, then counted: at most one line a second of
// real time says how many more times it failed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/core/Time.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;

// Sets up components that fail on demand and gathers the errors they cause. One flag serves all
// recorders made by Failing, so clearing it stops them together. The capture lives as long as the
// test, and each expectation lists every error since its start, not just the new ones.
class RepeatedFailureTest : public EngineTest {
 protected:
  /// A recorder on `name` whose `call` throws `message` while `failing` is set.
  Recorder* Failing(const std::string& name, const std::string& call, const std::string& message = "boom") {
    Recorder* r = Record(Make(name), name);
    // The message is captured by value, since the parameter is gone by the time a frame runs the
    // hook. The flag is read through the fixture at each call, so a test can flip it between
    // frames.
    r->On(call, [this, message](Recorder&) {
      if (failing) {
        throw std::runtime_error(message);
      }
    });
    return r;
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const LogLine& line : log.Lines()) {
      if (line.level == LogLevel::Error) {
        out.push_back(line.text);
      }
    }
    return out;
  }

  bool failing = true;
  LogCapture log;
};

TEST_F(RepeatedFailureTest, AStepFailingEveryFrameIsLoggedOnceThenCountedOnceASecond) {
  Failing("Thrower", "Update");
  Frames(60);  // a second less one frame after the first failure
  EXPECT_THAT(Errors(), ElementsAre("Update of Recorder on 'Thrower' failed: boom"));
  // Frame 61 is a full second after the first failure, so the count for frames 2 to 61 is said: 60
  // more. Frames 62 to 121 make the next 60.
  Frames(1);
  Frames(60);
  EXPECT_THAT(Errors(), ElementsAre("Update of Recorder on 'Thrower' failed: boom",
                                    "Update of Recorder on 'Thrower' failed 60 more times: boom",
                                    "Update of Recorder on 'Thrower' failed 60 more times: boom"));
}

TEST_F(RepeatedFailureTest, EachComponentStepAndMessageIsLoggedInFullOnItsOwn) {
  Failing("A", "Update");
  Recorder* a2 = Record(Make("A"), "a2");  // a second component on an object of the same name
  a2->On("Update", [](Recorder&) { throw std::runtime_error("boom"); });
  Failing("B", "LateUpdate");
  int n = 0;
  // On replaces the hook that Failing has just set, so "C" throws a new text each frame. Every
  // text is news and is logged in full, while the second "boom" of the others is only counted.
  Failing("C", "Update")->On("Update", [&n](Recorder&) {
    throw std::runtime_error("lap " + std::to_string(++n));
  });
  Frames(2);
  EXPECT_THAT(
      Errors(),
      ElementsAre("Update of Recorder on 'A' failed: boom", "Update of Recorder on 'A' failed: boom",
                  "Update of Recorder on 'C' failed: lap 1", "LateUpdate of Recorder on 'B' failed: boom",
                  "Update of Recorder on 'C' failed: lap 2"));
}

TEST_F(RepeatedFailureTest, AStepThatStopsFailingHasItsLastCountSaidThenNothingUntilItFailsAgain) {
  Failing("Thrower", "Update");
  Frames(2);
  failing = false;
  // Two seconds without a failure: the one left uncounted from frame 2 is reported, and after that
  // the failure is forgotten.
  Frames(120);
  EXPECT_THAT(Errors(), ElementsAre("Update of Recorder on 'Thrower' failed: boom",
                                    "Update of Recorder on 'Thrower' failed 1 more time: boom"));
  failing = true;
  Frames(1);
  EXPECT_EQ(Errors().back(), "Update of Recorder on 'Thrower' failed: boom")
      << "news again after a quiet second";
  EXPECT_EQ(Errors().size(), 3u);
}

TEST_F(RepeatedFailureTest, TheCountGoesByRealTimeSoAPausedGameStillReportsIt) {
  Time::SetTimeScale(0.0f);
  Failing("Thrower", "Update");
  // Update still runs at time scale zero, and 61 frames of real time bring the count as usual.
  Frames(61);
  EXPECT_THAT(Errors(), ElementsAre("Update of Recorder on 'Thrower' failed: boom",
                                    "Update of Recorder on 'Thrower' failed 60 more times: boom"));
}

TEST_F(RepeatedFailureTest, ADestroyedComponentsCountIsStillReportedWithItsName) {
  Recorder* r = Failing("Thrower", "Update");
  Frames(10);
  Destroy(&r->gameObject());
  // The object failed 10 times, one logged and 9 counted. It is gone when the second is up, yet
  // the report still carries its name.
  Frames(60);
  EXPECT_THAT(Errors(), ElementsAre("Update of Recorder on 'Thrower' failed: boom",
                                    "Update of Recorder on 'Thrower' failed 9 more times: boom"));
}

}  // namespace
}  // namespace rv::test
