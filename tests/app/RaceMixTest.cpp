#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/geometric.hpp>
#include <map>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/QuickRace.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MixMeter.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/CarController.h"
#include "race/ImpactEffects.h"
#include "race/RaceStandings.h"

namespace rv::app {
namespace {

// The race the mix is judged on: level 1 with the first car on autopilot, the first 30 seconds (the
// count, the start in a pack, the first corners), rendered with no device on the game's own clock.
constexpr int kLevel = 1;
constexpr int kCar = 1;
constexpr int kFps = 60;
constexpr double kSeconds = 30.0;
// What the race's mix is set to (content/RaceScene.cpp).
constexpr double kTargetLufs = -18.0;

/// Who is heard in a rendering: everyone, or one voice alone.
enum class Solo { Everything, Music, PlayerEngine, Opponent };

struct Rendered {
  std::vector<float> samples;  // interleaved stereo
  int rate = 48000;
  std::size_t frames = 0;
  // Frame by frame of the game: where the soloed opponent is from the ears (metres, and -1 left to 1
  // right), and how fast the player's car goes as a share of its top speed.
  std::vector<float> opponentDistance;
  std::vector<float> opponentSide;
  std::vector<float> playerSpeedShare;
  // The sample frames at which a knock began.
  std::vector<std::size_t> knocks;
};

GameObject* PlayerCar(Engine& engine) {
  auto* standings = engine.world().FindObjectOfType<race::RaceStandings>();
  return standings != nullptr ? standings->VehiclePlayers.at(kCar - 1).Get() : nullptr;
}

GameObject* Opponent(Engine& engine, std::size_t i) {
  auto* standings = engine.world().FindObjectOfType<race::RaceStandings>();
  return standings != nullptr && i < standings->VehicleEnemies.size() ? standings->VehicleEnemies[i].Get()
                                                                      : nullptr;
}

Rendered Render(Solo solo, std::size_t opponent = 0) {
  Log::SetStderr(false);
  AudioListener::SetVolume(1.0f);
  Game::Config config;
  config.onlyLevel = kLevel;
  Game game(config);
  EXPECT_EQ(game.ContentError(), "");
  AudioCapture capture;
  capture.Start();
  Rendered r;
  r.rate = capture.SampleRate();
  Engine& engine = game.engine();
  if (!PrepareQuickRace(game, kLevel, kCar, /*autopilot=*/true)) {
    ADD_FAILURE() << "the race did not start";
    return r;
  }
  GameObject* player = PlayerCar(engine);
  GameObject* soloed = solo == Solo::Opponent ? Opponent(engine, opponent) : nullptr;
  if (player == nullptr || (solo == Solo::Opponent && soloed == nullptr)) {
    ADD_FAILURE() << "no cars in the race";
    return r;
  }
  if (solo != Solo::Everything) {
    for (AudioSource* source : engine.world().FindObjectsOfType<AudioSource>(true)) {
      const bool keep = (solo == Solo::Music && source->bus == AudioBus::Music) ||
                        (solo == Solo::PlayerEngine && &source->gameObject() == player) ||
                        (solo == Solo::Opponent && &source->gameObject() == soloed);
      source->mute = !keep;
    }
  }
  auto* impacts = engine.world().FindObjectOfType<race::ImpactEffects>();
  AudioSource* knockSource = impacts != nullptr ? impacts->audio.Get() : nullptr;
  const auto* car = player->GetComponent<CarController>();
  const double frame = 1.0 / kFps;
  for (int i = 0; i < static_cast<int>(kSeconds * kFps); ++i) {
    engine.Frame(frame);
    capture.Frame(frame);
    const AudioListener* ears = AudioListener::Current();
    if (soloed != nullptr && ears != nullptr) {
      const glm::vec3 offset = soloed->transform().Position() - ears->transform().Position();
      const float distance = glm::length(offset);
      r.opponentDistance.push_back(distance);
      r.opponentSide.push_back(distance > 0.0f ? glm::dot(offset / distance, ears->transform().Right())
                                               : 0.0f);
    }
    r.playerSpeedShare.push_back(car->Speed() / car->Handling().topSpeed);
  }
  if (knockSource != nullptr) {
    for (const AudioPlay& play : knockSource->History()) {
      r.knocks.push_back(static_cast<std::size_t>(play.realTime * r.rate));
    }
  }
  capture.Finish();
  r.samples = capture.Samples();
  r.frames = capture.FrameCount();
  Log::SetStderr(true);
  return r;
}

/// The whole race, rendered once for the tests that listen to all of it.
const Rendered& WholeRace() {
  static const Rendered race = Render(Solo::Everything);
  return race;
}

/// Power-averaged loudness of the 400 ms blocks that `keep` picks by their starting second.
template <class Keep>
double LoudnessWhere(const Rendered& r, Keep keep) {
  const std::vector<double> blocks = MixMeter::MomentaryLoudness(r.samples.data(), r.frames, r.rate);
  double power = 0.0;
  int count = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    if (keep(0.1 * static_cast<double>(b)) && blocks[b] > MixMeter::kSilence) {
      power += std::pow(10.0, (blocks[b] + 0.691) / 10.0);
      ++count;
    }
  }
  return count > 0 ? -0.691 + 10.0 * std::log10(power / count) : MixMeter::kSilence;
}

TEST(RaceMixTest, TheRaceIsCentredOnZeroEverySecond) {
  const Rendered& race = WholeRace();
  ASSERT_EQ(race.frames, static_cast<std::size_t>(kSeconds * race.rate));
  const std::vector<MixMeter::Offset> offsets =
      MixMeter::OffsetPerSecond(race.samples.data(), race.frames, race.rate);
  ASSERT_EQ(offsets.size(), static_cast<std::size_t>(kSeconds));
  for (std::size_t s = 0; s < offsets.size(); ++s) {
    EXPECT_LT(std::abs(offsets[s].left), 0.002) << "second " << s;
    EXPECT_LT(std::abs(offsets[s].right), 0.002) << "second " << s;
  }
}

TEST(RaceMixTest, NothingJumpsButTheKnocksAndTheOpeningIsSmooth) {
  const Rendered& race = WholeRace();
  // A step of a fifth of full scale from one sample to the next is a click, unless a knock (its
  // crackle is meant to be sharp) began just before it.
  const std::size_t knockLength = race.rate * 35 / 100;
  for (const MixMeter::Jump& jump : MixMeter::Jumps(race.samples.data(), race.frames, 0.2f)) {
    const bool inKnock = std::any_of(race.knocks.begin(), race.knocks.end(), [&](std::size_t at) {
      return jump.frame >= at && jump.frame < at + knockLength + AudioMixer::kLatencyFrames;
    });
    EXPECT_TRUE(inKnock) << "a jump of " << jump.size << " at " << static_cast<double>(jump.frame) / race.rate
                         << " s";
  }
  // The engines and the music start together, and rise from silence: no step in the first 20 ms is
  // as large as the sound's own steps once it plays (the largest in the second after the count starts).
  auto largestStep = [&](std::size_t from, std::size_t to) {
    float largest = 0.0f;
    for (std::size_t f = std::max<std::size_t>(from, 1); f < to; ++f) {
      for (std::size_t side = 0; side < 2; ++side) {
        largest = std::max(largest, std::abs(race.samples[2 * f + side] - race.samples[2 * (f - 1) + side]));
      }
    }
    return largest;
  };
  const float opening = largestStep(0, race.rate / 50);
  const float playing = largestStep(race.rate / 2, race.rate * 3 / 2);
  EXPECT_LT(opening, playing) << "the first 20 ms step by " << opening << ", the sound later by " << playing;
}

TEST(RaceMixTest, TheRaceIsAtItsLoudnessAndItsPeaksStayUnderOneDecibelBelowFullScale) {
  const Rendered& race = WholeRace();
  const double truePeak = MixMeter::Decibels(MixMeter::TruePeak(race.samples.data(), race.frames));
  EXPECT_LT(truePeak, -1.0);
  const double loudness = MixMeter::IntegratedLoudness(race.samples.data(), race.frames, race.rate);
  EXPECT_NEAR(loudness, kTargetLufs, 2.0) << "integrated loudness in LUFS";
}

TEST(RaceMixTest, TheMusicSitsSixToEightDecibelsUnderThePlayersEngineAtSpeed) {
  const Rendered music = Render(Solo::Music);
  const Rendered engine = Render(Solo::PlayerEngine);
  // At speed: the 400 ms blocks through which the player's car held more than a third of its top
  // speed (level 1's corners keep the autopilot near 40 % of it for most of a lap).
  auto atSpeed = [&](double second) {
    const auto from = static_cast<std::size_t>(second * kFps);
    const auto to = std::min(engine.playerSpeedShare.size(), from + kFps * 4 / 10);
    if (from >= to) {
      return false;
    }
    return std::all_of(engine.playerSpeedShare.begin() + static_cast<std::ptrdiff_t>(from),
                       engine.playerSpeedShare.begin() + static_cast<std::ptrdiff_t>(to),
                       [](float s) { return s > 1.0f / 3.0f; });
  };
  int blocks = 0;
  for (int tenth = 0; tenth < static_cast<int>(kSeconds * 10); ++tenth) {
    blocks += atSpeed(0.1 * tenth) ? 1 : 0;
  }
  ASSERT_GT(blocks, 100) << "the car was at speed for less than 10 s";
  const double engineLoudness = LoudnessWhere(engine, atSpeed);
  const double musicLoudness = LoudnessWhere(music, atSpeed);
  EXPECT_GE(engineLoudness - musicLoudness, 6.0)
      << "engine " << engineLoudness << " LUFS, music " << musicLoudness;
  EXPECT_LE(engineLoudness - musicLoudness, 8.0)
      << "engine " << engineLoudness << " LUFS, music " << musicLoudness;
}

TEST(RaceMixTest, AnOpponentIsHeardOnItsSideAndLouderTheNearerItIs) {
  // Each opponent alone: its engine's level over the race against its distance from the ears.
  int heardNear = 0;
  for (std::size_t opponent = 0; opponent < 5; ++opponent) {
    SCOPED_TRACE("opponent " + std::to_string(opponent + 1));
    const Rendered r = Render(Solo::Opponent, opponent);
    ASSERT_EQ(r.opponentDistance.size(), static_cast<std::size_t>(kSeconds * kFps));
    const std::size_t perFrame = r.rate / kFps;
    const std::vector<MixMeter::Level> levels = MixMeter::Levels(r.samples.data(), r.frames, perFrame);
    std::vector<double> heard;
    std::vector<double> near;
    int onItsSide = 0;
    int sideFrames = 0;
    for (std::size_t f = 0; f + 1 < levels.size() && f < r.opponentDistance.size(); ++f) {
      // The mix is a few milliseconds late: the sound of game frame f lies in the window after it.
      const MixMeter::Level& level = levels[f + 1];
      const double both = std::sqrt(0.5 * (level.left * level.left + level.right * level.right));
      const float distance = r.opponentDistance[f];
      if (both <= 1e-5 || distance > 150.0f) {
        continue;
      }
      heard.push_back(MixMeter::Decibels(both));
      // What the distance alone would give, in decibels.
      near.push_back(-20.0 * std::log10(std::max(distance, 10.0f) / 10.0f));
      if (std::abs(r.opponentSide[f]) > 0.5f && distance < 40.0f) {
        ++sideFrames;
        const bool louderRight = level.right > level.left * 1.2;
        const bool louderLeft = level.left > level.right * 1.2;
        onItsSide += (r.opponentSide[f] > 0.0f ? louderRight : louderLeft) ? 1 : 0;
      }
    }
    ASSERT_GT(heard.size(), 300u) << "heard for less than 5 s";
    // The level follows the distance: their correlation over the race.
    double mh = 0.0;
    double mn = 0.0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
      mh += heard[i];
      mn += near[i];
    }
    mh /= static_cast<double>(heard.size());
    mn /= static_cast<double>(heard.size());
    double shn = 0.0;
    double shh = 0.0;
    double snn = 0.0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
      shn += (heard[i] - mh) * (near[i] - mn);
      shh += (heard[i] - mh) * (heard[i] - mh);
      snn += (near[i] - mn) * (near[i] - mn);
    }
    const double spread =
        *std::max_element(near.begin(), near.end()) - *std::min_element(near.begin(), near.end());
    if (spread > 6.0) {
      EXPECT_GT(shn / std::sqrt(shh * snn), 0.8)
          << "level against distance, over " << spread << " dB of distance";
    }
    if (sideFrames > 30) {
      ++heardNear;
      EXPECT_GT(onItsSide, sideFrames * 9 / 10)
          << onItsSide << " of " << sideFrames << " frames beside the camera louder on the car's side";
    }
  }
  EXPECT_GE(heardNear, 1) << "no opponent came beside the camera in the first 30 s";
}

TEST(RaceMixTest, TheRaceRendersTheSameEveryTime) {
  const Rendered again = Render(Solo::Everything);
  EXPECT_EQ(again.samples, WholeRace().samples);
}

}  // namespace
}  // namespace rv::app
