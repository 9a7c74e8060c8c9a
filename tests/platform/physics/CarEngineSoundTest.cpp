/*
 * Builds a car with an audio source and an engine sound, drives it by writing throttle, brake and
 * held straight to its controller, and checks the pitch, gear and volume that come out. Control
 * runs from the controller through CarEngineSound to the AudioSource, so the tests compare values
 * at both ends once simulated time has passed. The fixture keeps pointers to the car built last,
 * which lets a test steer the car and listen to it. The cases cover idling, speed, gears, revving
 * on the spot, switching off and on, a source with another clip, and copying.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundSynth.h"
#include "platform/physics/CarEngineSound.h"

namespace rv::test {
namespace {

// SoundingCar has to run before a test uses controller or source, which are null until then. A
// second call points both at the new car, while the earlier car stays in the world.
class CarEngineSoundTest : public PhysicsTest {
 protected:
  /// A car on the ground with a source and the engine sound, set up as a scene builds it.
  CarEngineSound* SoundingCar(const std::string& name, bool sourceFirst = true) {
    world().BeginBuild();
    CarController* car = Car(name, handling);
    controller = car;
    GameObject& object = car->gameObject();
    if (sourceFirst) {
      source = object.AddComponent<AudioSource>();
    }
    // The clip is assigned after the component is added, so both steps sit between BeginBuild and
    // EndBuild. With sourceFirst false the sound is added to an object that has no source yet, and
    // it must still find the one added after it.
    auto* sound = object.AddComponent<CarEngineSound>();
    sound->engineClip = clip;
    if (!sourceFirst) {
      source = object.AddComponent<AudioSource>();
    }
    world().EndBuild();
    return sound;
  }

  const CarHandling handling = CarHandling::Defaults();
  const std::shared_ptr<const AudioClip> clip = SoundSynth::Engine();
  CarController* controller = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(CarEngineSoundTest, LoopsTheEngineClipAtIdlePitchOnACarStandingStill) {
  Ground();
  for (const bool sourceFirst : {true, false}) {
    SCOPED_TRACE(sourceFirst ? "source added first" : "source added after the sound");
    CarEngineSound* sound = SoundingCar(sourceFirst ? "PlayerCar" : "enemyCar1", sourceFirst);
    Seconds(1.0f);
    EXPECT_EQ(source->clip, clip);
    EXPECT_TRUE(source->loop);
    EXPECT_TRUE(source->IsPlaying());
    ASSERT_FALSE(source->History().empty());
    EXPECT_TRUE(source->History().back().loop) << "the play the output hears of is a looping one";
    EXPECT_EQ(source->History().back().clip, "engine");
    EXPECT_NEAR(sound->CurrentPitch(), sound->minPitch, 0.01f);
    EXPECT_FLOAT_EQ(source->Pitch(), sound->CurrentPitch());
    // With the pedal up, the volume lacks the throttleVolume share of baseVolume. Full throttle
    // brings that share back, which the next test checks.
    EXPECT_FLOAT_EQ(source->Volume(), sound->baseVolume * (1.0f - sound->throttleVolume));
  }
}

TEST_F(CarEngineSoundTest, ThePitchRisesWithSpeedToMaxPitchAtTopSpeed) {
  Ground();
  CarEngineSound* sound = SoundingCar("PlayerCar");
  Seconds(0.5f);
  controller->throttle = 1.0f;
  std::vector<float> speeds;
  std::vector<float> pitches;
  for (int i = 0; i < 25; ++i) {
    Seconds(1.0f);
    speeds.push_back(controller->Speed());
    pitches.push_back(sound->CurrentPitch());
  }
  for (std::size_t i = 1; i < pitches.size(); ++i) {
    // Near top speed the one-second samples hardly differ, so a higher pitch is demanded only
    // where the car gained more than 0.5 since the sample before.
    if (speeds[i] > speeds[i - 1] + 0.5f) {
      EXPECT_GT(pitches[i], pitches[i - 1]) << "second " << i;
    }
  }
  EXPECT_GT(speeds.back(), 0.9f * handling.topSpeed);
  EXPECT_GT(pitches.back(), 1.95f);
  EXPECT_LE(pitches.back(), sound->maxPitch);
  EXPECT_FLOAT_EQ(source->Volume(), sound->baseVolume) << "full throttle, full volume";

  // Eased: a third of top speed already gives more than a third of the pitch range.
  const float third = handling.topSpeed / 3.0f;
  // Finds the first sample at or past a third of top speed. If the car never got there, at equals
  // speeds.size(), and the assertion after the loop ends the test before pitches is indexed out of
  // range.
  std::size_t at = 0;
  while (at < speeds.size() && speeds[at] < third) {
    ++at;
  }
  ASSERT_LT(at, speeds.size());
  EXPECT_GT(pitches[at], sound->minPitch + (sound->maxPitch - sound->minPitch) / 3.0f);

  // Coasting down, the note falls with the car.
  controller->throttle = 0.0f;
  controller->brake = 1.0f;
  Seconds(10.0f);
  EXPECT_LT(controller->Speed(), 0.5f);
  EXPECT_NEAR(sound->CurrentPitch(), sound->minPitch, 0.02f);
}

TEST_F(CarEngineSoundTest, WithGearsTheRevsClimbThroughEachGearAndDropAtEveryChangeUp) {
  Ground();
  CarEngineSound* sound = SoundingCar("PlayerCar");
  sound->gears = 5;
  Seconds(0.5f);
  EXPECT_EQ(sound->Gear(), 1);
  controller->throttle = 1.0f;
  std::vector<int> gears;
  std::vector<float> pitches;
  // Sampled at every step for 25 seconds of 60 steps, because a change of gear and the drop in its
  // note would be lost between one-second samples.
  for (int i = 0; i < 25 * 60; ++i) {
    Steps(1);
    gears.push_back(sound->Gear());
    pitches.push_back(sound->CurrentPitch());
  }
  EXPECT_EQ(gears.back(), 5) << "top gear at top speed";
  int changes = 0;
  for (std::size_t i = 1; i < gears.size(); ++i) {
    if (gears[i] != gears[i - 1]) {
      ++changes;
      EXPECT_EQ(gears[i], gears[i - 1] + 1) << "flat out, only ever up, one at a time";
      // A tenth of a second after the change the note is well below where it was before it.
      const std::size_t after = std::min(gears.size() - 1, i + 6);
      EXPECT_LT(pitches[after], pitches[i - 1] - 0.2f) << "change up to gear " << gears[i];
    }
  }
  // Four changes of one gear each, ending in fifth, also prove that the run began in first.
  EXPECT_EQ(changes, 4);
  EXPECT_GT(pitches.back(), 1.7f);
  EXPECT_LE(pitches.back(), sound->maxPitch);

  // Braking to a stop changes down again, to first and the idle note.
  controller->throttle = 0.0f;
  controller->brake = 1.0f;
  Seconds(10.0f);
  EXPECT_EQ(sound->Gear(), 1);
  EXPECT_NEAR(sound->CurrentPitch(), sound->minPitch, 0.02f);
}

TEST_F(CarEngineSoundTest, AHeldCarRevsWithTheThrottleAndFollowsSmoothly) {
  Ground();
  CarEngineSound* sound = SoundingCar("PlayerCar");
  // A held car stays where it is under full throttle, so speed adds next to nothing and the pitch
  // measured below comes from the throttle alone.
  controller->held = true;
  Seconds(2.0f);  // settled on its springs
  const float idle = sound->CurrentPitch();
  EXPECT_NEAR(idle, sound->minPitch, 0.005f);
  controller->throttle = 1.0f;
  Steps(1);
  const float firstFrame = sound->CurrentPitch();
  Seconds(1.0f);
  const float revving = sound->CurrentPitch();
  EXPECT_LT(controller->Speed(), 0.2f);
  // On the spot, the throttle lifts the pitch by the throttlePitch share of the range from
  // minPitch to maxPitch, not by the whole range.
  EXPECT_NEAR(revving, sound->minPitch + sound->throttlePitch * (sound->maxPitch - sound->minPitch), 0.01f);
  EXPECT_GT(firstFrame, idle);
  EXPECT_LT(firstFrame, revving) << "the pitch eases towards a change instead of jumping";
  EXPECT_FLOAT_EQ(source->Volume(), sound->baseVolume);

  controller->throttle = 0.0f;
  Seconds(1.0f);
  EXPECT_NEAR(sound->CurrentPitch(), idle, 0.01f);
}

TEST_F(CarEngineSoundTest, SwitchingTheSoundOffStopsItAndOnStartsItAgain) {
  Ground();
  CarEngineSound* sound = SoundingCar("PlayerCar");
  Seconds(0.2f);
  ASSERT_TRUE(source->IsPlaying());
  sound->SetEnabled(false);
  // No step runs between the switch and this check, so SetEnabled itself must stop the source. The
  // same holds for the start further down.
  EXPECT_FALSE(source->IsPlaying());
  // Lets some frames pass to show that nothing starts the loop again while the component is off.
  Seconds(0.2f);
  EXPECT_FALSE(source->IsPlaying());
  sound->SetEnabled(true);
  EXPECT_TRUE(source->IsPlaying());

  // Switching the whole car off and on leaves one looping engine sound.
  controller->gameObject().SetActive(false);
  EXPECT_FALSE(source->IsPlaying());
  controller->gameObject().SetActive(true);
  Seconds(0.2f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_TRUE(source->History().back().loop);
}

TEST_F(CarEngineSoundTest, ASourceThatPlayedSomethingElseOnWakingIsTurnedIntoTheEngineLoop) {
  Ground();
  world().BeginBuild();
  CarController* car = Car("enemyCar2", handling);
  auto* own = car->gameObject().AddComponent<AudioSource>();
  // The source enters the build with a clip of its own, which the engine sound has to replace.
  // This test builds its car by hand, so the fixture's controller and source stay null.
  own->clip = AudioClip::Create("placeholder", 0.1f);
  car->gameObject().AddComponent<CarEngineSound>()->engineClip = clip;
  world().EndBuild();
  Seconds(1.0f);
  EXPECT_EQ(own->clip, clip);
  EXPECT_TRUE(own->IsPlaying()) << "the placeholder would have ended after 0.1 s";
  EXPECT_EQ(own->History().back().clip, "engine");
  EXPECT_TRUE(own->History().back().loop);
}

TEST_F(CarEngineSoundTest, ACopiedCarSoundsItsOwnSpeed) {
  Ground();
  CarEngineSound* original = SoundingCar("enemyCar1");
  // Changed before the copy is made, so that the copy has a value to carry over which differs from
  // the default. The default lies above 1.95, as the top speed test shows.
  original->maxPitch = 1.8f;
  GameObject* copy = Instantiate(original->gameObject());
  // Moves the copy 10 m aside so that the two cars do not stand inside each other.
  copy->transform().SetPosition({10.0f, 0.5f, 0.0f});
  auto* copied = copy->GetComponent<CarEngineSound>();
  auto* copiedSource = copy->GetComponent<AudioSource>();
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copiedSource, nullptr);
  EXPECT_EQ(copied->engineClip, clip);
  EXPECT_EQ(copied->maxPitch, 1.8f);

  controller->throttle = 1.0f;  // only the original drives off
  Seconds(5.0f);
  EXPECT_GT(original->CurrentPitch(), 1.0f);
  EXPECT_NEAR(copied->CurrentPitch(), copied->minPitch, 0.01f);
  // Both pairs are compared, since a copy still tied to the original's source or controller would
  // show up as a pitch on the wrong source.
  EXPECT_FLOAT_EQ(copiedSource->Pitch(), copied->CurrentPitch());
  EXPECT_FLOAT_EQ(source->Pitch(), original->CurrentPitch());
  EXPECT_TRUE(copiedSource->IsPlaying());
}

}  // namespace
}  // namespace rv::test
