/*
 * Drives the start of the static OnlineServices core through real engine frames and checks when
 * its answer comes, what it says and how often it is given. Start hands the core a callback that
 * appends each Result to answers, so the length of that list tells how many answers have arrived
 * by a given frame. The core's state is static, so the fixture resets it before and after each
 * test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/OnlineServices.h"

namespace rv {
namespace {

class OnlineServicesTest : public ::testing::Test {
 protected:
  OnlineServicesTest() {
    Log::SetStderr(false);
    OnlineServices::Reset();
  }
  ~OnlineServicesTest() override { OnlineServices::Reset(); }

  /// Starts the core and keeps its answer.
  void Start(const std::string& environment) {
    OnlineServices::InitializeAsync({environment},
                                    [this](const OnlineServices::Result& r) { answers.push_back(r); });
  }

  LogCapture log;
  std::vector<OnlineServices::Result> answers;
};

/// Asks the core from its Update in one chosen frame, as a component of the game would.
class AsksInUpdate : public Component {
  RV_COMPONENT(AsksInUpdate)

 public:
  std::function<void()> ask;

 protected:
  void Update() override {
    // The request is cleared once it has run, so later frames of the same test ask nothing and the
    // answer count stays meaningful.
    if (ask) {
      ask();
      ask = nullptr;
    }
  }
};

TEST_F(OnlineServicesTest, AnswersOnTheFrameAfterTheRequestNeverInIt) {
  Engine engine;
  auto* asker = engine.world().CreateObject("Asker")->AddComponent<AsksInUpdate>();
  asker->ask = [this] { Start("production"); };
  engine.Frame(1.0 / 60.0);  // asked in this frame's Update
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(OnlineServices::GetState(), OnlineServices::State::Initializing);
  engine.Frame(1.0 / 60.0);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].ok);
  EXPECT_EQ(OnlineServices::GetState(), OnlineServices::State::Initialized);
  EXPECT_EQ(OnlineServices::Environment(), "production");
  EXPECT_TRUE(log.Contains(LogLevel::Log, "[services] online services started (environment: production)"));
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(answers.size(), 1u) << "told once";
}

TEST_F(OnlineServicesTest, EmptyEnvironmentFailsAsAnAnswerAndLeavesTheCoreUnstarted) {
  Engine engine;
  Start("");
  engine.Frame(1.0 / 60.0);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
  EXPECT_FALSE(answers[0].error.empty());
  EXPECT_EQ(OnlineServices::GetState(), OnlineServices::State::Uninitialized);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);

  Start("dev");  // a later good start still works
  engine.Frame(1.0 / 60.0);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[1].ok);
  EXPECT_EQ(OnlineServices::Environment(), "dev");
}

TEST_F(OnlineServicesTest, SecondStartAnswersSuccessWithoutLoggingAgain) {
  Engine engine;
  Start("production");
  // This request arrives while the first is still pending, and the one after the frame finds the
  // core already started; each still gets its own answer.
  Start("production");
  engine.Frame(1.0 / 60.0);
  Start("production");
  engine.Frame(1.0 / 60.0);
  ASSERT_EQ(answers.size(), 3u);
  for (const OnlineServices::Result& r : answers) {
    EXPECT_TRUE(r.ok);
  }
  int started = 0;
  for (const LogLine& line : log.Lines()) {
    started += line.text == "[services] online services started (environment: production)" ? 1 : 0;
  }
  EXPECT_EQ(started, 1);
}

TEST_F(OnlineServicesTest, WithoutARunningGameItFailsAtOnce) {
  // No Engine exists in this test, so no frame could deliver the answer later; it has to be in
  // answers by the time the call returns.
  Start("production");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
  EXPECT_EQ(OnlineServices::GetState(), OnlineServices::State::Uninitialized);
}

TEST_F(OnlineServicesTest, ResetDropsAStartStillOnItsWay) {
  Engine engine;
  Start("production");
  // The reset falls between the request and the frame that would have answered it, so the callback
  // is dropped, not called with a failure.
  OnlineServices::Reset();
  engine.Frame(1.0 / 60.0);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(OnlineServices::GetState(), OnlineServices::State::Uninitialized);
}

}  // namespace
}  // namespace rv
