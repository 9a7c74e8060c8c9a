// Tweens against a real engine: game time, loops, rotation modes, kills and targets that go away.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenRunner.h"

namespace rv {
namespace {

constexpr double kFrame = 1.0 / 64.0;  // exact in binary, so cycles end on known frames

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() {
    Log::SetStderr(false);
    object = engine.world().CreateObject("Target");
  }
  // Each step is one whole engine frame of kFrame game seconds. Seconds rounds its argument to a
  // frame count, so 0.25 s is 0.25 * 64 = 16 frames.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(kFrame);
    }
  }
  /// Frames that add up to `seconds` (a multiple of kFrame).
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
  glm::vec3 Pos() const { return object->transform().Position(); }

  Engine engine;
  // Borrowed from the engine's world, which owns it; it dangles once a test destroys the object
  // and a frame has ended.
  GameObject* object = nullptr;
};

TEST_F(TweenTest, MovesFromTheCurrentValueOverGameTimeAndCompletesOnce) {
  object->transform().SetPosition({2, 0, 0});
  int completions = 0;
  Tween tween = TweenPosition(object->transform(), {6, 4, 0}, 1.0f).OnComplete([&] { ++completions; });
  EXPECT_EQ(Pos(), glm::vec3(2, 0, 0)) << "nothing moves before the next frame";
  // Half of a linear second: x is 2 + (6 - 2) * 0.5 = 4 and y is 4 * 0.5 = 2.
  Seconds(0.5);
  EXPECT_NEAR(Pos().x, 4.0f, 1e-4f);
  EXPECT_NEAR(Pos().y, 2.0f, 1e-4f);
  EXPECT_TRUE(tween.IsActive());
  Seconds(0.5);
  // Compared exactly, because the last step must land on the target itself and leave no rounding
  // behind.
  EXPECT_EQ(Pos(), glm::vec3(6, 4, 0));
  EXPECT_TRUE(tween.IsComplete());
  EXPECT_FALSE(tween.IsActive());
  // Extra frames would expose a second completion call or a finished tween that the runner still
  // holds.
  Frames(10);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(TweenRunner::Instance()->ActiveCount(), 0u);
}

TEST_F(TweenTest, TimeScaleZeroHoldsTweensAndDelays) {
  Tween tween = TweenLocalPosition(object->transform(), {1, 0, 0}, 0.5f).SetDelay(0.25f);
  Seconds(0.25);
  EXPECT_EQ(Pos().x, 0.0f) << "still in its delay";
  // The delay used the first 0.25 s, so 0.25 s of the 0.5 s tween has now run and x is half-way.
  Seconds(0.25);
  EXPECT_NEAR(Pos().x, 0.5f, 1e-4f);
  Time::SetTimeScale(0.0f);
  // These 128 frames still run but carry no game time, so the tween must stay where it was and
  // remain active.
  Seconds(2.0);
  EXPECT_NEAR(Pos().x, 0.5f, 1e-4f);
  EXPECT_TRUE(tween.IsActive());
  Time::SetTimeScale(1.0f);
  Seconds(0.25);
  EXPECT_EQ(Pos().x, 1.0f);
}

TEST_F(TweenTest, StartValueIsTakenWhenTheDelayEnds) {
  // The returned handle is thrown away and the tween still runs, so a handle does not keep its
  // tween alive.
  TweenPosition(object->transform(), {10, 0, 0}, 0.5f).SetDelay(0.5f);
  Seconds(0.25);
  // Moved during the delay, so the tween runs from 8 to 10. After 0.75 s in all it is 0.25 s in,
  // at 8 + 2 * 0.5 = 9; a start value taken at creation would give 5.
  object->transform().SetPosition({8, 0, 0});
  Seconds(0.5);
  EXPECT_NEAR(Pos().x, 9.0f, 1e-4f);
}

TEST_F(TweenTest, LoopTypes) {
  struct Case {
    LoopType type;
    int loops;
    // x after 0.25, 0.5, 0.75, 1.0 s of a 0.5 s linear tween from 0 to 1, and after it ends.
    float at[4];
    float end;
  };
  // Two yoyo cycles end back at 0 and three end at 1. Incremental starts each cycle where the last
  // one ended, so three cycles reach 3. Restart with two loops reads 0 at 0.5 s, where the second
  // cycle begins, but 1 at 1.0 s, where no cycle follows.
  const Case cases[] = {
      {LoopType::Restart, 2, {0.5f, 0.0f, 0.5f, 1.0f}, 1.0f},
      {LoopType::Yoyo, 2, {0.5f, 1.0f, 0.5f, 0.0f}, 0.0f},
      {LoopType::Yoyo, 3, {0.5f, 1.0f, 0.5f, 0.0f}, 1.0f},
      {LoopType::Incremental, 3, {0.5f, 1.0f, 1.5f, 2.0f}, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The case before leaves the object at its own end value, and the expected numbers count from
    // 0.
    object->transform().SetPosition({0, 0, 0});
    Tween tween = TweenPosition(object->transform(), {1, 0, 0}, 0.5f).SetLoops(c.loops, c.type);
    for (float expected : c.at) {
      Seconds(0.25);
      // A value just reaching the end of a cycle reads as the next cycle's start.
      EXPECT_NEAR(Pos().x, expected, 1e-4f);
    }
    // The longest case lasts 3 * 0.5 = 1.5 s and 1.0 s has been played, so this ends all of them
    // and shows that the end value holds.
    Seconds(2.0);
    EXPECT_NEAR(Pos().x, c.end, 1e-4f);
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_EQ(tween.CompletedLoops(), c.loops);
  }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
  bool completed = false;
  Tween tween = TweenPosition(object->transform(), {1, 0, 0}, 0.5f)
                    .SetLoops(-1, LoopType::Yoyo)
                    .SetEase(Ease::InOutSine)
                    .OnComplete([&] { completed = true; });
  // 100.25 s is 200 whole cycles of 0.5 s and half of the next. InOutSine is 0.5 at its middle, so
  // x is 0.5 whichever way the yoyo is going.
  Seconds(100.25);
  EXPECT_NEAR(Pos().x, 0.5f, 1e-3f);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_FALSE(completed);
  EXPECT_EQ(tween.CompletedLoops(), 200);
}

TEST_F(TweenTest, FastTurnsTheShortWay) {
  object->transform().SetEulerAngles({0, 0, 10});
  TweenRotation(object->transform(), {0, 0, 280}, 1.0f, RotateMode::Fast);
  // From 10 to 280 is 270 degrees up or 90 down. Half of the short way is 10 - 45 = -35, which
  // reads as 325.
  Seconds(0.5);
  EXPECT_NEAR(object->transform().EulerAngles().z, 325.0f, 1e-2f) << "through 0, not through 145";
  Seconds(0.5);
  EXPECT_NEAR(object->transform().EulerAngles().z, 280.0f, 1e-2f);
}

TEST_F(TweenTest, FastBeyond360TurnsTheWholeDifferenceAndRestartsEveryCycle) {
  // The start and the target are the same orientation, so a shortest-way turn would not move at
  // all; this mode keeps the full 360 degrees.
  TweenRotation(object->transform(), {0, 0, 360}, 2.0f, RotateMode::FastBeyond360).SetLoops(-1);
  Seconds(0.5);
  EXPECT_NEAR(object->transform().EulerAngles().z, 90.0f, 1e-2f);
  Seconds(1.0);
  EXPECT_NEAR(object->transform().EulerAngles().z, 270.0f, 1e-2f);
  // Now 2.5 s in, which is 0.5 s into the second cycle, so the angle is a quarter turn again.
  Seconds(1.0);
  EXPECT_NEAR(object->transform().EulerAngles().z, 90.0f, 1e-2f) << "one turn every 2 seconds";
}

TEST_F(TweenTest, LocalAxisAddStacksOverlappingTurns) {
  Transform* parent = &engine.world().CreateObject("Parent")->transform();
  parent->SetEulerAngles({0, 0, 30});
  // With false the child keeps its local rotation of 0, so its world angle becomes the parent's
  // 30.
  object->transform().SetParent(parent, false);
  Tween first = TweenRotation(object->transform(), {0, 0, 180}, 0.5f, RotateMode::LocalAxisAdd);
  Seconds(0.25);
  // The two turns overlap for 0.25 s. Each must add only its own share: 90 degrees by now, 180 +
  // 90 at 0.5 s and 360 at 0.75 s. Writing absolute angles would make one turn overwrite the
  // other.
  Tween second = TweenRotation(object->transform(), {0, 0, 180}, 0.5f, RotateMode::LocalAxisAdd);
  Seconds(0.25);
  EXPECT_TRUE(first.IsComplete());
  Seconds(0.25);
  EXPECT_TRUE(second.IsComplete());
  // 360 degrees added on top of the parent's 30.
  EXPECT_NEAR(object->transform().LocalEulerAngles().z, 0.0f, 1e-2f);
  EXPECT_NEAR(object->transform().EulerAngles().z, 30.0f, 1e-2f);
}

TEST_F(TweenTest, LocalRotationIgnoresTheParent) {
  Transform* parent = &engine.world().CreateObject("Parent")->transform();
  parent->SetEulerAngles({0, 45, 0});
  object->transform().SetParent(parent, false);
  object->transform().SetLocalEulerAngles({0, 90, 0});
  TweenLocalRotation(object->transform(), {0, 0, 0}, 0.5f);
  // The local angle goes from 90 to 0 and is 45 here; the parent adds another 45 in world space,
  // which the local target must not take into account.
  Seconds(0.25);
  EXPECT_NEAR(object->transform().LocalEulerAngles().y, 45.0f, 1e-2f);
  Seconds(0.25);
  EXPECT_NEAR(glm::length(object->transform().LocalEulerAngles()), 0.0f, 1e-2f);
}

TEST_F(TweenTest, ADestroyedTargetStopsItsTweensSilently) {
  bool completed = false;
  Tween tween = TweenScale(object->transform(), {2, 2, 2}, 1.0f).OnComplete([&] { completed = true; });
  float value = 0.0f;
  GameObject* owner = engine.world().CreateObject("Owner");
  int writes = 0;
  // A value tween has no transform to watch, so it is tied to owner, and the owner's destruction
  // has to stop it.
  Tween number = TweenFloat(
      *owner, [&] { return value; },
      [&](float v) {
        value = v;
        ++writes;
      },
      1.0f, 1.0f);
  Seconds(0.5);
  const int writesBefore = writes;
  engine.world().Destroy(object);
  engine.world().Destroy(owner);
  Frames(1);  // destroyed at the end of this frame
  Seconds(1.0);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_FALSE(tween.IsComplete());
  EXPECT_FALSE(completed);
  EXPECT_FALSE(number.IsActive());
  // The owner lives until the end of the frame in which it is destroyed, so one more write is
  // allowed in that frame and none after it.
  EXPECT_LE(writes, writesBefore + 1);
  EXPECT_LT(value, 1.0f);
  EXPECT_EQ(TweenRunner::Instance()->ActiveCount(), 0u);
}

TEST_F(TweenTest, KillStopsWhereItIsAndKillCompleteJumpsToTheEnd) {
  Tween stopped = TweenPosition(object->transform(), {1, 0, 0}, 1.0f);
  GameObject* other = engine.world().CreateObject("Other");
  bool completed = false;
  Tween finished = TweenPosition(other->transform(), {0, 5, 0}, 1.0f).OnComplete([&] { completed = true; });
  Seconds(0.5);
  // A plain kill leaves the object at its current value and does not count as completion; with
  // true the tween jumps to its target and OnComplete runs.
  stopped.Kill();
  finished.Kill(true);
  Seconds(0.5);
  EXPECT_NEAR(Pos().x, 0.5f, 1e-4f);
  EXPECT_FALSE(stopped.IsComplete());
  EXPECT_EQ(other->transform().Position(), glm::vec3(0, 5, 0));
  EXPECT_TRUE(completed);
}

TEST_F(TweenTest, KillTweensOfReachesOnlyThatTarget) {
  GameObject* other = engine.world().CreateObject("Other");
  Tween a = TweenPosition(object->transform(), {1, 0, 0}, 1.0f);
  Tween b = TweenScale(object->transform(), {3, 3, 3}, 1.0f);
  Tween c = TweenPosition(other->transform(), {1, 0, 0}, 1.0f);
  // The returned number is how many tweens were killed: the two on object, not the one on other.
  EXPECT_EQ(TweenRunner::Instance()->KillTweensOf(*object), 2);
  Seconds(1.0);
  EXPECT_FALSE(a.IsComplete());
  EXPECT_FALSE(b.IsComplete());
  EXPECT_TRUE(c.IsComplete());
}

TEST_F(TweenTest, ColourAndNumberTweensAndACompletionStartingTheNext) {
  Color color = Color::Black();
  float alpha = 1.0f;
  TweenColor(
      *object, [&] { return color; }, [&](const Color& c) { color = c; }, Color::White(), 0.5f)
      .OnComplete([&] {
        TweenFloat(
            *object, [&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 0.5f);
      });
  Seconds(0.25);
  EXPECT_NEAR(color.g, 0.5f, 1e-4f);
  Seconds(0.25);
  EXPECT_EQ(color, Color::White());
  // Sixteen of the 32 frames give 0.5. A step taken already in the creating frame would make it
  // 17, an alpha of about 0.469, far outside the tolerance.
  Seconds(0.25);
  // Made during the frame the colour ended in, it takes its first step in the next one: a quarter
  // second later it is half-way, not a frame further.
  EXPECT_NEAR(alpha, 0.5f, 1e-4f);
}

TEST_F(TweenTest, TheRunnerOutlivesASceneAndTweensOfKeptObjectsGoOn) {
  engine.scenes().Register("A", [](World& w) { w.CreateObject("InA"); });
  engine.scenes().Register("B", [](World& w) { w.CreateObject("InB"); });
  ASSERT_TRUE(engine.LoadSceneNow("A"));
  GameObject* kept = engine.world().CreateObject("Kept");
  engine.world().KeepAcrossLoads(kept);
  // This object goes with scene A, so after the load only its tween handle may be used, not this
  // pointer.
  GameObject* dropped = engine.world().FindByName("InA");
  Tween stays = TweenPosition(kept->transform(), {1, 0, 0}, 1.0f);
  Tween goes = TweenPosition(dropped->transform(), {1, 0, 0}, 1.0f);
  Seconds(0.5);
  TweenRunner* runner = TweenRunner::Instance();
  ASSERT_TRUE(engine.LoadSceneNow("B"));
  EXPECT_EQ(TweenRunner::Instance(), runner);
  // Together with the half second before the load this makes the full second, so the kept object's
  // tween lost no progress to the scene change.
  Seconds(0.5);
  EXPECT_TRUE(stays.IsComplete());
  EXPECT_EQ(kept->transform().Position().x, 1.0f);
  EXPECT_FALSE(goes.IsActive());
  EXPECT_FALSE(goes.IsComplete());
}

TEST(TweenWithoutEngineTest, AHandleOfNothingIsHarmless) {
  // A default handle refers to no tween, yet the setters must still chain and the queries answer
  // false. No engine is alive here, which is why there is no runner either.
  Tween none;
  none.SetEase(Ease::OutBack).SetLoops(2).SetDelay(1.0f).Kill(true);
  EXPECT_FALSE(none.IsActive());
  EXPECT_FALSE(none.IsComplete());
  EXPECT_EQ(TweenRunner::Instance(), nullptr);
}

}  // namespace
}  // namespace rv
