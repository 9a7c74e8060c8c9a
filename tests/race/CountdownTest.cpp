// Start countdown: numbers, intro cameras, start lamps and "LET'S GO".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RaceFixture.h"

namespace rv::race::test {
namespace {

using ::testing::ElementsAre;

/// A countdown on its own, as a race scene wires it, driven with frames of chosen lengths.
class CountdownTest : public RaceTest {
 protected:
  void Build(float duration, int cameraCount = 3) {
    World& world = engine.world();
    // All objects are wired between BeginBuild and EndBuild, so the countdown has its cameras,
    // texts and lamps before start-up runs. Build appends to `cameras` and `lamps`, so a test that
    // calls it twice must clear both first.
    world.BeginBuild();
    countdown = world.CreateObject("Camerseta")->AddComponent<StartCountdown>();
    countdown->countdownDuration = duration;
    for (int i = 0; i < cameraCount; ++i) {
      GameObject* camera = world.CreateObject("Cameras[" + std::to_string(i) + "]");
      countdown->Cameras.emplace_back(camera);
      this->cameras.push_back(camera);
    }
    text = world.CreateObject("startText")->AddComponent<Text>();
    countdown->startText = text;
    canvas = world.CreateObject("canvas");
    canvas->SetActive(false);
    starter = world.CreateObject("starter");
    countdown->canvas = canvas;
    countdown->starter = starter;
    // This order is the one Lamps() returns: index 0 is R, 1 is Y and 2 is G.
    for (const char* name : {"R", "Y", "G"}) {
      GameObject* lamp = world.CreateObject(name);
      lamp->SetActive(false);
      lamps.push_back(lamp);
    }
    countdown->R = lamps[0];
    countdown->Y = lamps[1];
    countdown->G = lamps[2];
    world.EndBuild();
    // Long frames, so that a test can jump over a whole second; no physics steps to cap them.
    engine.time().maximumDeltaTime = 5.0f;
    engine.time().fixedDeltaTime = 0.0f;
    // A frame of no length runs start-up, which shows the first number, without using up any of
    // the countdown.
    Frames(1, 0.0);  // start-up
  }
  void Step(double seconds) { Frames(1, seconds); }
  std::vector<bool> Cameras() const {
    std::vector<bool> out;
    for (GameObject* c : cameras) {
      out.push_back(c->ActiveSelf());
    }
    return out;
  }
  std::vector<bool> Lamps() const {
    return {lamps[0]->ActiveSelf(), lamps[1]->ActiveSelf(), lamps[2]->ActiveSelf()};
  }

  StartCountdown* countdown = nullptr;
  Text* text = nullptr;
  GameObject* canvas = nullptr;
  GameObject* starter = nullptr;
  std::vector<GameObject*> cameras;
  std::vector<GameObject*> lamps;
};

TEST_F(CountdownTest, CountsFourToOneWithCamerasAndLampsThenLetsGo) {
  Build(4.0f);
  struct Expect {
    const char* text;
    std::vector<bool> cameras;
    std::vector<bool> lamps;
  };
  // From 3 down, number n shows only camera n - 1 and a single lamp: 3 is camera 2 with R, 2 is
  // camera 1 with Y, 1 is camera 0 with G. At 4 nothing is switched yet.
  const Expect seconds[] = {
      {"4", {true, true, true}, {false, false, false}},  // as the scene left them
      {"3", {false, false, true}, {true, false, false}},
      {"2", {false, true, false}, {false, true, false}},
      {"1", {true, false, false}, {false, false, true}},
  };
  EXPECT_EQ(text->text, "4") << "shown at start-up";
  for (std::size_t i = 0; i < 4; ++i) {
    const Expect& e = seconds[i];
    // Each second is looked at in its middle and then completed. Halves are exact in binary, so
    // the fourth pass lands on zero itself, and `finished` may turn true only there.
    Step(0.5);
    EXPECT_EQ(text->text, e.text);
    EXPECT_EQ(Cameras(), e.cameras) << e.text;
    EXPECT_EQ(Lamps(), e.lamps) << e.text;
    Step(0.5);
    EXPECT_EQ(countdown->finished, i == 3);
  }
  EXPECT_EQ(text->text, "LET'S GO") << "at exactly 4 s";
  EXPECT_TRUE(countdown->finished);
  EXPECT_THAT(Cameras(), ElementsAre(false, false, false));
  EXPECT_THAT(Lamps(), ElementsAre(false, false, true)) << "green stays on";
  EXPECT_TRUE(canvas->ActiveSelf());
  EXPECT_FALSE(starter->ActiveSelf());
  // 0.9375 and 0.0625 add up to exactly 1 s, so the text is seen both just before and right at the
  // moment it is hidden.
  Step(0.9375);
  EXPECT_TRUE(text->gameObject().ActiveSelf());
  Step(0.0625);
  EXPECT_FALSE(text->gameObject().ActiveSelf()) << "hidden 1 s later";
  Step(1.0);
  EXPECT_EQ(text->text, "LET'S GO");
}

TEST_F(CountdownTest, AStepOverAWholeNumberShowsOnlyTheNumberReached) {
  Build(4.0f);
  // The number is the time left rounded up: 3.2 gives 4, and 1.9 gives 2. The 3 is jumped over,
  // and its lamp and camera are not made up for.
  Step(0.8);  // 3.2 left
  EXPECT_EQ(text->text, "4");
  Step(1.3);  // 1.9 left
  EXPECT_EQ(text->text, "2");
  EXPECT_THAT(Cameras(), ElementsAre(false, true, false));
  EXPECT_THAT(Lamps(), ElementsAre(false, true, false)) << "red never showed";
}

TEST_F(CountdownTest, ALastStepPastZeroShowsNoNumber) {
  Build(4.0f);
  Step(3.5);
  ASSERT_EQ(text->text, "1");
  // 0.5 s is left and the step takes 0.75, so the timer passes below zero. The end comes at once,
  // and the last number kept is still 1, never 0.
  Step(0.75);
  EXPECT_EQ(text->text, "LET'S GO");
  EXPECT_EQ(countdown->lastCountdownInt, 1);
}

TEST_F(CountdownTest, NoDurationLetsGoOnTheFirstFrame) {
  for (float duration : {0.0f, -2.0f}) {
    // Build appends, so without clearing, the second pass would check the lamps of the first
    // countdown.
    cameras.clear();
    lamps.clear();
    Build(duration);
    Step(1.0 / 64);
    EXPECT_EQ(text->text, "LET'S GO") << duration;
    EXPECT_THAT(Lamps(), ElementsAre(false, false, false));
    // -1 is the value kept while no number has been shown.
    EXPECT_EQ(countdown->lastCountdownInt, -1);
  }
}

TEST_F(CountdownTest, AHalfSecondOverShowsFourFirst) {
  Build(3.5f);
  Step(0.25);
  EXPECT_EQ(text->text, "4");
  EXPECT_THAT(Lamps(), ElementsAre(false, false, false));
  // From 3.25 s left, shown as 4, to exactly 3.0, shown as 3: a whole number left already counts
  // as that number.
  Step(0.25);
  EXPECT_EQ(text->text, "3");
  EXPECT_THAT(Lamps(), ElementsAre(true, false, false));
}

TEST_F(CountdownTest, NumbersAboveThreeChangeOnlyTheText) {
  Build(9.0f);
  for (const char* expected : {"9", "8", "7", "6", "5", "4"}) {
    // Looks 1/64 s into each second, then uses up the rest, so each pass takes exactly one second.
    // Cameras and lamps must stay as built through 4.
    Step(1.0 / 64);
    EXPECT_EQ(text->text, expected);
    EXPECT_THAT(Cameras(), ElementsAre(true, true, true));
    EXPECT_THAT(Lamps(), ElementsAre(false, false, false));
    Step(1.0 - 1.0 / 64);
  }
}

TEST_F(CountdownTest, StandsStillWhileTimeDoes) {
  Build(4.0f);
  Time::SetTimeScale(0.0f);
  Frames(600);
  EXPECT_EQ(countdown->countdownTimer, 4.0f);
  EXPECT_EQ(text->text, "4");
}

TEST_F(CountdownTest, FewerThanThreeCamerasIsSafe) {
  Build(4.0f, 1);
  // 2.5 s left shows 3, which asks for camera 2. The one camera there is index 0, so it is
  // switched off, and it comes back when 0.5 s left shows 1.
  Step(1.5);
  EXPECT_EQ(text->text, "3");
  EXPECT_THAT(Cameras(), ElementsAre(false)) << "index 2 matches no entry";
  Step(2.0);
  EXPECT_THAT(Cameras(), ElementsAre(true));
}

// The canvas is needed before `finished` is set and the starter is hidden. A failed end therefore
// leaves both as they were, and the next frame goes through the whole end again.
TEST_F(CountdownTest, AMissingCanvasFailsTheEndWhichIsTriedAgainOnceItIsThere) {
  Build(1.0f);
  countdown->canvas = nullptr;
  LogCapture log;
  Step(1.0);
  Step(0.1);
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "the retry's failure is counted, not logged again";
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "Update of Camerseta on 'Camerseta' failed: Camerseta has no canvas"));
  EXPECT_FALSE(countdown->finished);
  EXPECT_TRUE(starter->ActiveSelf());
  countdown->canvas = canvas;
  Step(0.1);
  EXPECT_TRUE(countdown->finished);
  EXPECT_TRUE(canvas->ActiveSelf());
  EXPECT_FALSE(starter->ActiveSelf());
}

TEST_F(CountdownTest, InTheRaceSceneTheClockRunsOneSecondBeforeLetsGo) {
  LoadRace();
  Build(4.0f);
  // With 0.984375 s left the text is still 1, yet the clock is already running: it starts on its
  // own and doesn't wait for the countdown's end.
  Frames(193);  // 3.015625 s
  EXPECT_TRUE(race.clock->RacerStart);
  EXPECT_EQ(text->text, "1");
}

}  // namespace
}  // namespace rv::race::test
