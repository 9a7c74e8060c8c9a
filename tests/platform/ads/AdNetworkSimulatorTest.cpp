// The simulator's answers: when they come (frames and real time, also with the game paused), in
// what order, and which outcome a unit gets.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/core/Log.h"

namespace rv::adnet::test {
namespace {

// Takes the fixture as it is: the simulator exists before any scene object a test makes, with a
// load delay of 0.5 seconds.
class AdNetworkSimulatorTest : public AdsTest {};

// Builds its own engine because AdsTest creates the simulator in its constructor, and here the
// hook must exist first. An answer posted in frame N with no delay must come in frame N + 1, not
// later in N.
TEST(AdNetworkSimulatorFrames, AnAnswerPostedEarlierInTheFrameWaitsForTheNextFrame) {
  Log::SetStderr(false);
  Engine engine;
  // The hook updates before the simulator, so a zero-delay answer could be due in the same pass.
  auto* hook = engine.world().CreateObject("Early")->AddComponent<Hook>();
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  std::vector<std::uint64_t> toldIn;
  std::uint64_t postedIn = 0;
  hook->onUpdate = [&] {
    postedIn = engine.time().frameCount;
    sim->Post([&] { toldIn.push_back(engine.time().frameCount); }, 0.0f);
    hook->onUpdate = nullptr;
  };
  engine.Frame(1.0 / 64.0);
  EXPECT_TRUE(toldIn.empty());
  engine.Frame(1.0 / 64.0);
  ASSERT_EQ(toldIn.size(), 1u);
  EXPECT_EQ(toldIn[0], postedIn + 1);
}

TEST_F(AdNetworkSimulatorTest, InstanceIsOnePerEngineAndKeptAcrossLoads) {
  engine.scenes().Register("A", [](World& w) { w.CreateObject("InA"); });
  EXPECT_EQ(AdNetworkSimulator::Instance(), sim);
  ASSERT_TRUE(engine.LoadSceneNow("A"));
  Frames(1);
  EXPECT_EQ(AdNetworkSimulator::Instance(), sim);
  EXPECT_NE(Find("AdNetworkSimulator"), nullptr);
}

TEST_F(AdNetworkSimulatorTest, AnswersComeOnlyAfterTheirDelayOfRealTimeEvenWhenPaused) {
  for (float scale : {1.0f, 0.0f}) {
    engine.time().timeScale = scale;
    bool told = false;
    sim->Post([&] { told = true; }, 0.5f);
    // Half a second is 32 frames of 1/64, so this runs 31 and the single frame below completes the
    // delay. The frame length is exact in binary, so the sums carry no rounding error.
    RunFor(0.5 - kFrame);
    EXPECT_FALSE(told) << "time scale " << scale;
    Frames(1);
    EXPECT_TRUE(told) << "time scale " << scale;
  }
}

TEST_F(AdNetworkSimulatorTest, AnswersComeInDueOrderThenPostingOrder) {
  // Posted first but due last, so posting order alone would put it in the wrong place. The two
  // equal delays below then check that ties keep posting order.
  sim->Post([&] { Note("late"); }, 0.2f);
  sim->Post([&] { Note("first"); }, 0.1f);
  sim->Post([&] { Note("second"); }, 0.1f);
  // One long frame makes them all due at once.
  Frames(1, 0.25);
  EXPECT_EQ(Take(), (std::vector<std::string>{"first", "second", "late"}));
}

TEST_F(AdNetworkSimulatorTest, AnAnswerPostedByAnAnswerWaitsForALaterFrame) {
  int frameOfSecond = -1;
  sim->Post(
      [&] {
        Note("first");
        // Due at once, yet it must not run in the pass that is telling "first"; otherwise an
        // answer that keeps posting could hold up the frame.
        sim->Post([&] { frameOfSecond = static_cast<int>(engine.time().frameCount); }, 0.0f);
      },
      0.0f);
  Frames(1);
  EXPECT_EQ(Take(), std::vector<std::string>{"first"});
  EXPECT_EQ(frameOfSecond, -1);
  Frames(1);
  EXPECT_EQ(frameOfSecond, static_cast<int>(engine.time().frameCount));
}

TEST_F(AdNetworkSimulatorTest, AThrowingHandlerIsLoggedAndTheNextAnswerStillComes) {
  LogCapture log;
  // The exception must stop at the simulator: it becomes one logged error, and the answer queued
  // behind it is still told in the same frame.
  sim->Post([] { throw std::runtime_error("broken"); }, 0.0f);
  sim->Post([&] { Note("after"); }, 0.0f);
  Frames(1);
  EXPECT_EQ(Take(), std::vector<std::string>{"after"});
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(AdNetworkSimulatorTest, OutcomesPerUnitOverrideAllUntilAllIsSetAgain) {
  EXPECT_EQ(sim->OutcomeFor("x"), LoadOutcome::Fill);
  // "all" has to be set before "x", since setting it drops the outcomes of single units.
  sim->SetOutcome("all", LoadOutcome::NoFill);
  sim->SetOutcome("x", LoadOutcome::Error);
  EXPECT_EQ(sim->OutcomeFor("x"), LoadOutcome::Error);
  EXPECT_EQ(sim->OutcomeFor("y"), LoadOutcome::NoFill);
  EXPECT_EQ(sim->OutcomeFor("consent"), LoadOutcome::NoFill);
  // "all" clears the units' own outcomes.
  sim->SetOutcome("all", LoadOutcome::Fill);
  EXPECT_EQ(sim->OutcomeFor("x"), LoadOutcome::Fill);
}

TEST_F(AdNetworkSimulatorTest, LoadsAreAnsweredAfterTheLoadDelayAndLogged) {
  LogCapture log;
  bool told = false;
  // The load is made inside a frame, whose own time does not count: 31 more frames bring nothing
  // and the next one brings the answer.
  InFrame([&] { InterstitialAd::Load("unit/a", {}, [&](auto, auto) { told = true; }); });
  RunFor(0.5 - kFrame);
  EXPECT_FALSE(told);
  Frames(1);
  EXPECT_TRUE(told);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "[ads] load interstitial unit/a"));
  bool answerLogged = false;
  for (const LogLine& line : log.Lines()) {
    // rfind with position 0 can match at the start alone, so this is a prefix test that leaves the
    // rest of the line open.
    answerLogged = answerLogged || line.text.rfind("[ads] load unit/a: fill", 0) == 0;
  }
  EXPECT_TRUE(answerLogged);
}

}  // namespace
}  // namespace rv::adnet::test
