/*
 * Checks how the engine's clocks drive delayed calls, routines, fixed steps and frame callbacks
 * when game time is scaled, stopped, suspended or fed an overlong frame. The tests feed frames of
 * known length and then compare call counts and clock readings. Small routines write into the
 * test's locals once their wait ends, and a Recorder counts the engine calls it receives. Tests on
 * the fixture use its engine, while the FixedSteps tests build a new one per table row, so each
 * row starts from time zero.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/core/Routine.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Frames and steps of 1/64 s keep every sum of times exact, so times can be compared exactly.
constexpr double kTick = 1.0 / 64.0;

// Where a routine notes the clocks when its wait ends. The -1 defaults keep a routine that has not
// finished from passing for one that finished at time 0.
struct Moment {
  double game = -1.0;
  double real = -1.0;
};

// Writes through both pointers only after the wait, so what they point to must outlive the
// routine, not just the call that starts it.
Routine AfterGameSeconds(double seconds, std::vector<std::string>* done, Moment* at) {
  co_await WaitForSeconds{seconds};
  done->push_back("game");
  *at = {Time::GameTime(), Time::UnscaledTime()};
}

// Waits on the engine's unscaled clock, which runs on at time scale 0 but stands still while the
// engine is suspended.
Routine AfterRealSeconds(double seconds, std::vector<std::string>* done) {
  co_await WaitForSecondsRealtime{seconds};
  done->push_back("real");
}

// Has no end of its own. The count goes up only after a wait, so it stays 0 until a running frame
// resumes the routine.
Routine CountFrames(int* frames) {
  for (;;) {
    co_await NextFrame{};
    ++*frames;
  }
}

TEST_F(EngineTest, AtTimeScaleZeroGameTimeWorkStandsStillWhileRealTimeWorkGoesOn) {
  // With the step as long as the frame, each frame at scale 1 owes exactly one step, so step
  // counts can be read as frame counts.
  engine.time().fixedDeltaTime = static_cast<float>(kTick);
  int steps = 0;
  engine.physicsStep.Subscribe([&](float) { ++steps; });
  Recorder* r = Record(Make("Loading"), "r");
  Frames(1, kTick);
  ASSERT_EQ(steps, 1);

  Time::SetTimeScale(0.0f);
  std::vector<std::string> done;
  Moment gameDone;
  int frames = 0;
  // Asked for at game time 1/64 with the scale already 0, so the call falls due at 17/64 and
  // cannot come closer until the scale is raised.
  r->Invoke("Ping", 0.25f);
  r->StartRoutine(AfterGameSeconds(0.25, &done, &gameDone));
  r->StartRoutine(AfterRealSeconds(0.25, &done));
  r->StartRoutine(CountFrames(&frames));
  const int fixedBefore = r->Calls("FixedUpdate");
  const int updatesBefore = r->Calls("Update");

  Frames(64, kTick);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(r->Calls("FixedUpdate"), fixedBefore);
  EXPECT_EQ(r->Calls("Update"), updatesBefore + 64);
  EXPECT_EQ(r->Calls("Ping"), 0);
  EXPECT_TRUE(r->IsInvoking("Ping"));
  EXPECT_THAT(done, ElementsAre("real"));
  EXPECT_EQ(frames, 64);
  EXPECT_EQ(Time::GameTime(), kTick);
  EXPECT_EQ(Time::DeltaTime(), 0.0f);
  // One frame before the scale change and 64 after it: unscaled time counts them all, game time
  // only the first.
  EXPECT_EQ(Time::UnscaledTime(), 65 * kTick);
  EXPECT_EQ(Time::UnscaledDeltaTime(), static_cast<float>(kTick));

  Time::SetTimeScale(1.0f);
  Frames(16, kTick);
  // One step from before the stop plus 16 from these frames. The 64 stopped frames left no
  // backlog, and 16/64 s is just the 0.25 s both game-time waits still needed.
  EXPECT_EQ(steps, 17);
  EXPECT_EQ(r->Calls("Ping"), 1);
  EXPECT_THAT(done, ElementsAre("real", "game"));
  EXPECT_EQ(gameDone.game, kTick + 0.25);
}

TEST_F(EngineTest, WhileSuspendedNothingOfTheAppRunsAndItsClocksStandStillWhileTheDevicesGoOn) {
  engine.time().fixedDeltaTime = static_cast<float>(kTick);
  int steps = 0;
  int overlayFrames = 0;
  int endedFrames = 0;
  engine.physicsStep.Subscribe([&](float) { ++steps; });
  engine.suspendedFrame.Subscribe([&] { ++overlayFrames; });
  engine.frameEnded.Subscribe([&] { ++endedFrames; });
  Recorder* r = Record(Make("Loading"), "r");
  Frames(16, kTick);
  std::vector<std::string> done;
  Moment gameDone;
  int frames = 0;
  r->Invoke("Ping", 0.25f);
  r->StartRoutine(AfterGameSeconds(0.25, &done, &gameDone));
  r->StartRoutine(AfterRealSeconds(0.25, &done));
  r->StartRoutine(CountFrames(&frames));
  const int updatesBefore = r->Calls("Update");
  const int lateBefore = r->Calls("LateUpdate");
  // A copy, not a reference, so it keeps the clocks as they stood before the suspension.
  const TimeState before = engine.time();
  const double deviceBefore = engine.DeviceTime();

  engine.Suspend();
  engine.Suspend();  // two overlays: the app goes on once both are gone
  engine.input().TapKey(Key::Space);
  Frames(1, kTick);
  EXPECT_TRUE(engine.input().GetKeyDown(Key::Space)) << "input is read, for the overlay";
  Frames(63, kTick);
  EXPECT_EQ(r->Calls("Update"), updatesBefore);
  EXPECT_EQ(r->Calls("LateUpdate"), lateBefore);
  EXPECT_EQ(steps, 16);
  EXPECT_EQ(r->Calls("Ping"), 0);
  EXPECT_THAT(done, IsEmpty()) << "a real-time wait stands still too";
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(engine.time().time, before.time);
  EXPECT_EQ(engine.time().unscaledTime, before.unscaledTime);
  EXPECT_EQ(engine.time().fixedTime, before.fixedTime);
  EXPECT_EQ(engine.time().frameCount, before.frameCount);
  EXPECT_EQ(Time::DeltaTime(), 0.0f);
  EXPECT_EQ(Time::UnscaledDeltaTime(), 0.0f);
  EXPECT_EQ(engine.DeviceTime(), deviceBefore + 1.0);
  EXPECT_EQ(overlayFrames, 64);
  // The end-of-frame event fires for suspended frames as well as for the 16 that ran.
  EXPECT_EQ(endedFrames, 16 + 64);

  engine.Resume();
  // One of the two suspensions is still in force, so this frame goes to the overlay as its 65th
  // and the app gets no Update.
  Frames(1, kTick);
  EXPECT_EQ(overlayFrames, 65);
  EXPECT_EQ(r->Calls("Update"), updatesBefore);
  engine.Resume();
  EXPECT_FALSE(engine.Suspended());
  Frames(16, kTick);
  EXPECT_EQ(r->Calls("Ping"), 1) << "game time picks up where it stood";
  // Both waits have 0.25 s left and 16 frames supply it, so they end in the same frame; their
  // order within it is left open.
  EXPECT_THAT(done, UnorderedElementsAre("real", "game"));
  EXPECT_EQ(gameDone.game, before.time + 0.25);
  EXPECT_EQ(gameDone.real, before.unscaledTime + 0.25);
  EXPECT_EQ(overlayFrames, 65);
}

TEST_F(EngineTest, ADelayedCallFromBeforeAPauseRunsAfterResumeAtItsGameTime) {
  Recorder* r = Record(Make("Countdown"), "r");
  std::vector<std::string> done;
  Moment routineDone;
  r->Invoke("Ping", 1.0f);
  r->StartRoutine(AfterGameSeconds(1.0, &done, &routineDone));

  Frames(32, kTick);  // half a second of play
  Time::SetTimeScale(0.0f);
  Frames(128, kTick);  // two seconds paused
  EXPECT_TRUE(r->pingTimes.empty());
  EXPECT_THAT(done, IsEmpty());
  Time::SetTimeScale(1.0f);
  // 32 + 31 frames make 63/64 s of game time, so the next frame lands exactly on 1.0. The real
  // clock then reads 0.5 + 2 + 0.5 = 3 s.
  Frames(31, kTick);
  EXPECT_TRUE(r->pingTimes.empty()) << "one frame short of a second of game time";
  EXPECT_THAT(done, IsEmpty());

  Frames(1, kTick);
  EXPECT_THAT(r->pingTimes, ElementsAre(1.0));
  EXPECT_THAT(done, ElementsAre("game"));
  EXPECT_EQ(routineDone.game, 1.0);
  EXPECT_EQ(routineDone.real, 3.0);
  Frames(64, kTick);
  EXPECT_EQ(r->pingTimes.size(), 1u);
}

TEST_F(EngineTest, ATimeScaleThatIsNotAFiniteNumberOfZeroOrMoreIsRefused) {
  const float refused[] = {-1.0f, -0.0001f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
  Recorder* r = Record(Make("Clock"), "r");
  r->Invoke("Ping", 0.5f);
  // Neither 0 nor the normal 1, so a refusal that reset the scale instead of keeping it would
  // show.
  Time::SetTimeScale(0.5f);
  for (float scale : refused) {
    SCOPED_TRACE(scale);
    LogCapture log;
    Time::SetTimeScale(scale);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // std::to_string prints six decimals, so the message for -0.0001 must read -0.000100.
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Time scale must be a finite number, 0 or more, not " + std::to_string(scale)));
    EXPECT_EQ(Time::TimeScale(), 0.5f);
  }
  // 64 frames of 1/64 s at half speed are 0.5 s of game time, just enough for the delayed call.
  Frames(64, kTick);
  EXPECT_EQ(Time::GameTime(), 0.5);
  EXPECT_EQ(r->Calls("Ping"), 1);
}

TEST(FixedSteps, CountFollowsGameTime) {
  Log::SetStderr(false);
  struct Case {
    double frame;
    float scale;
    int frames;
    int steps;
  };
  // Steps are the whole 1/64 s that fit in frame * scale * frames. Ten frames of 3/128 s make
  // 15/64, so 15 steps; seven of 5/256 s make 35/256, or 8.75 steps, so 8 run and the rest waits.
  const Case cases[] = {
      {1.0 / 64, 1.0f, 64, 64},  {1.0 / 128, 1.0f, 128, 64}, {1.0 / 32, 1.0f, 32, 64},
      {3.0 / 128, 1.0f, 10, 15}, {5.0 / 256, 1.0f, 7, 8},    {1.0 / 64, 0.5f, 64, 32},
      {1.0 / 64, 2.0f, 32, 64},  {1.0 / 64, 0.0f, 64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "frame " << c.frame << " scale " << c.scale << " x" << c.frames);
    Engine e;
    e.time().fixedDeltaTime = 1.0f / 64;
    e.time().timeScale = c.scale;
    int steps = 0;
    e.physicsStep.Subscribe([&](float dt) {
      ++steps;
      EXPECT_EQ(dt, 1.0f / 64);
    });
    Recorder* r = e.world().CreateObject("Body")->AddComponent<Recorder>();
    bool fixedSawStep = true;
    // Inside a fixed step the delta time must be the step's, not the frame's. One wrong step
    // leaves the flag false for good; the row at scale 0 has no steps and leaves it true.
    r->On("FixedUpdate", [&](Recorder&) {
      fixedSawStep = fixedSawStep && Time::DeltaTime() == 1.0f / 64 && Time::State().inFixedStep;
    });
    for (int i = 0; i < c.frames; ++i) {
      e.Frame(c.frame);
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(r->Calls("FixedUpdate"), c.steps);
    EXPECT_TRUE(fixedSawStep);
    // Fixed time moves in whole steps and may trail game time: in the 5/256 s row it is 0.125
    // while game time is 0.13671875.
    EXPECT_EQ(e.time().fixedTime, c.steps / 64.0);
    EXPECT_EQ(e.time().time, c.frame * c.frames * c.scale);
  }
}

TEST(FixedSteps, ALongFrameRunsAtMostTheCapAndCarriesNoDebt) {
  Log::SetStderr(false);
  struct Case {
    float step;
    double frame;
    int steps;
  };
  // Eight steps fit in the first frame and nine in the second, yet both expect the cap. In the
  // last row 1/3 s holds two steps of 1/8 s, with about 0.083 s over.
  const Case cases[] = {
      {1.0f / 64, 8.0 / 64, Engine::kMaxStepsPerFrame},
      {1.0f / 64, 9.0 / 64, Engine::kMaxStepsPerFrame},
      {1.0f / 64, 0.25, Engine::kMaxStepsPerFrame},
      {1.0f / 64, 10.0, Engine::kMaxStepsPerFrame},
      {1.0f / 8, 10.0, 2},  // counted as maximumDeltaTime (1/3 s): two steps, no cap needed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "step " << c.step << " frame " << c.frame);
    Engine e;
    e.time().fixedDeltaTime = c.step;
    int steps = 0;
    e.physicsStep.Subscribe([&](float) { ++steps; });
    e.Frame(c.frame);
    EXPECT_EQ(steps, c.steps);
    // A reference, so after the second frame it shows the new times; that is why the game time is
    // copied into a plain double first.
    const TimeState& t = e.time();
    EXPECT_EQ(t.unscaledTime, c.frame);
    EXPECT_EQ(t.unscaledDeltaTime, static_cast<float>(c.frame));
    EXPECT_LE(t.time, t.maximumDeltaTime);
    EXPECT_EQ(t.time, static_cast<double>(t.deltaTime)) << "the frame reports the game time it really moved";
    EXPECT_GE(t.time, t.fixedTime);
    EXPECT_LT(t.time - t.fixedTime, c.step) << "no step owed to the next frame";

    steps = 0;
    const double before = t.time;
    // What is left over is under one step, so adding one step's time gives at least one and less
    // than two: exactly one runs.
    e.Frame(c.step);
    EXPECT_EQ(steps, 1) << "a normal frame after a long one runs a normal number of steps";
    EXPECT_EQ(t.time, before + c.step);
  }
}

TEST_F(EngineTest, AnAppOutOfFocusRunsTheFrameThatSeesItThenStandsStillUntilTheFocusIsBack) {
  Recorder* r = Record(Make("Menu"), "r");
  Frames(2, kTick);
  // Held down before the focus goes, so that there is a key for the loss to release.
  engine.input().PressKey(Key::Up);
  Frames(1, kTick);
  const int updatesBefore = r->Calls("Update");

  engine.input().SetFocused(false);
  EXPECT_TRUE(engine.input().Focused()) << "the frame's focus changes with the next frame";
  Frames(1, kTick);
  EXPECT_FALSE(engine.input().Focused());
  EXPECT_FALSE(engine.input().GetKey(Key::Up)) << "what was held is let go";
  EXPECT_EQ(r->Calls("Update"), updatesBefore + 1) << "the frame that sees the focus gone runs in full";
  EXPECT_TRUE(engine.Suspended());
  // Taken after the frame that saw the loss, since that frame still moved the clocks.
  const TimeState before = engine.time();
  Frames(30, kTick);
  EXPECT_EQ(r->Calls("Update"), updatesBefore + 1);
  EXPECT_EQ(engine.time().unscaledTime, before.unscaledTime);

  // An ad's suspension and the focus's are counted apart: each ends on its own.
  engine.Suspend();
  // The next frame ends the focus's suspension, but the explicit one still holds, so that frame
  // runs no Update and adds no time.
  engine.input().SetFocused(true);
  Frames(1, kTick);
  EXPECT_TRUE(engine.Suspended());
  engine.Resume();
  EXPECT_FALSE(engine.Suspended());
  Frames(1, kTick);
  EXPECT_TRUE(engine.input().Focused());
  EXPECT_EQ(r->Calls("Update"), updatesBefore + 2);
  EXPECT_EQ(engine.time().unscaledTime, before.unscaledTime + kTick);

  // Lost and back before a frame: the game never stops, its frames see both.
  engine.input().SetFocused(false);
  // The first frame reports the loss and the second the return, and both run Update, which takes
  // the count from +2 to +4.
  engine.input().SetFocused(true);
  Frames(1, kTick);
  EXPECT_FALSE(engine.input().Focused());
  EXPECT_FALSE(engine.Suspended());
  Frames(1, kTick);
  EXPECT_TRUE(engine.input().Focused());
  EXPECT_EQ(r->Calls("Update"), updatesBefore + 4);
}

}  // namespace
}  // namespace rv::test
