#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/QuickRace.h"
#include "app/ReplayPlayer.h"
#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/racing/AiDriver.h"
#include "platform/racing/RacingLine.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/replay/HostileRecording.h"
#include "platform/replay/ReplayFile.h"
#include "progress/ProgressKeys.h"
#include "race/Ghost.h"
#include "race/RaceClock.h"
#include "race/RaceRecorder.h"
#include "race/RaceSession.h"
#include "race/RaceStandings.h"
#include "race/RacerSlots.h"

namespace rv::app {
namespace {

// In simulated seconds; it bounds a race that never reaches the finish.
constexpr double kLimitSeconds = 900.0;

// A player at the keys: throttle held, steering by Left and Right toward a point ahead on the
// racing line, as a person would, so the recording holds real key presses and releases.
void DriveByKeys(Engine& engine) {
  GameObject* car = nullptr;
  // More than one object can carry the player tag, so the active one is taken; if several were
  // active, the last would be used.
  for (GameObject* c : engine.world().FindAllByTag(race::RacerSlots::kPlayerTag)) {
    if (c->ActiveInHierarchy()) {
      car = c;
    }
  }
  InputState& input = engine.input();
  // Pressed before the checks below, so the throttle is held even when there is no car or line to
  // steer by.
  input.PressKey(Key::Up);
  const AiDriver* driver = car != nullptr ? car->GetComponent<AiDriver>() : nullptr;
  if (driver == nullptr || driver->line == nullptr) {
    return;
  }
  const glm::vec3 p = car->transform().Position();
  // The vector from the car to a point 14 units further along the line than the place nearest to
  // the car.
  const glm::vec3 ahead = driver->line->PointAt(driver->line->NearestDistance(p) + 14.0f) - p;
  const glm::vec3 forward = car->transform().Forward();
  // The cross product on the ground plane, positive when the point lies to the right. With forward
  // (0, 0, 1) and ahead (1, 0, 10), side is 1 and along is 10, so turn is about 0.1 and Right is
  // pressed.
  const float side = forward.z * ahead.x - forward.x * ahead.z;
  const float along = glm::dot(glm::vec2(forward.x, forward.z), glm::vec2(ahead.x, ahead.z));
  // Using both parts gives a signed angle that does not depend on the distance and still has the
  // right sign when the point is behind the car.
  const float turn = std::atan2(side, along);
  // Within 0.06 radians, about 3.4 degrees, both keys are released. Outside it the opposite key is
  // released too, so Left and Right are not left held together.
  if (turn > 0.06f) {
    input.PressKey(Key::Right);
    input.ReleaseKey(Key::Left);
  } else if (turn < -0.06f) {
    input.PressKey(Key::Left);
    input.ReleaseKey(Key::Right);
  } else {
    input.ReleaseKey(Key::Left);
    input.ReleaseKey(Key::Right);
  }
}

class ReplayPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderr(false);
    // The process id keeps test processes that run side by side apart. Tests within one process
    // run in turn and share the path, which is why it is emptied first.
    dir_ = (std::filesystem::temp_directory_path() / ("rv-replay-test-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    Log::SetStderr(true);
    std::filesystem::remove_all(dir_);
  }

  // A race as the player runs it, with a data directory, so it is kept; by keys or by the autopilot.
  QuickRaceResult Race(int level, bool autopilot) {
    Game::Config config;
    config.dataDir = dir_;
    config.seed = 11;
    config.onlyLevel = level;
    Game game(config);
    EXPECT_EQ(game.ContentError(), "");
    if (autopilot) {
      return RunQuickRace(game, level, 1, config.seed, true, 60, kLimitSeconds);
    }
    QuickRaceSource keys;
    keys.prepare = [&] { return PrepareQuickRace(game, level, 1, false); };
    // Sets the keys and the length of the coming frame. It returns true every time, so the source
    // never ends the race itself. The lambdas hold references to locals of this method, which is
    // sound because RunQuickRace is done with them when it returns.
    keys.nextFrame = [&](long, double& seconds) {
      DriveByKeys(game.engine());
      seconds = 1.0 / 60.0;
      return true;
    };
    return RunQuickRace(game, level, 1, config.seed, false, 60, kLimitSeconds, nullptr, {}, nullptr, &keys);
  }

  // Played back in a fresh game with progress in memory, as `--replay` does.
  static ReplayOutcome Play(const ReplayFile& file) {
    Game::Config config;
    config.onlyLevel = ReplayLevel(file);
    Game game(config);
    return PlayReplay(game, file);
  }

  // Drops the two fields that differ even when the races are identical: the real time taken, and
  // the path of the recording, which is empty after a playback. nlohmann::json sorts its keys, so
  // equal contents give equal text.
  static std::string WithoutRunFacts(const QuickRaceResult& r) {
    nlohmann::json j = nlohmann::json::parse(QuickRaceJson(r));
    j.erase("wallSeconds");
    j.erase("replay");
    return j.dump();
  }

  std::string dir_;
};

TEST_F(ReplayPlayerTest, APlayedBackRaceEndsExactlyAsRecorded) {
  struct Case {
    int level;
    bool autopilot;
  };
  for (const Case& c :
       {Case{1, false}, Case{2, false}, Case{3, false}, Case{1, true}, Case{2, true}, Case{3, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.autopilot ? " autopilot" : " keys"));
    QuickRaceResult raced = Race(c.level, c.autopilot);
    ASSERT_TRUE(raced.finished) << QuickRaceJson(raced);
    ASSERT_FALSE(raced.replay.empty());
    ASSERT_TRUE(std::filesystem::is_regular_file(raced.replay));
    EXPECT_LT(std::filesystem::file_size(raced.replay), 100u * 1024u);
    ReplayFile file;
    ASSERT_EQ(ReplayFile::Read(raced.replay, file), "");
    // The comparison with 1u relies on kAutopilotMark being the lowest bit.
    EXPECT_EQ(file.frames.back().marks & race::RaceRecorder::kAutopilotMark, c.autopilot ? 1u : 0u);
    std::cout << "level " << c.level << (c.autopilot ? " autopilot: " : " keys: ") << file.frames.size()
              << " frames, " << std::filesystem::file_size(raced.replay) << " bytes\n";

    ReplayOutcome played = Play(file);
    EXPECT_TRUE(played.Matched()) << played.refused << played.difference << " at "
                                  << played.firstDifferentFrame;
    // -1 stands for no differing frame, since 0 would be a valid frame index.
    EXPECT_EQ(played.firstDifferentFrame, -1);
    // Every racer's time to the bit, and everything else the race reports.
    EXPECT_EQ(WithoutRunFacts(played.result), WithoutRunFacts(raced));
    // Play sets no data directory, so the playback leaves no recording of its own.
    EXPECT_EQ(played.result.replay, "");
  }
}

// Every saved key as the file holds it: its type and value to the bit (a float by its bits, so that
// a NaN or -0 counts too).
std::vector<std::string> SavedKeys(const PreferenceStore& store) {
  std::vector<std::string> keys;
  for (const PreferenceStore::Entry& e : store.Entries()) {
    std::string bits;
    if (e.type == PreferenceStore::Entry::Type::Float) {
      std::uint32_t raw = 0;
      std::memcpy(&raw, &e.f, sizeof raw);
      bits = "float " + std::to_string(raw);
    } else if (e.type == PreferenceStore::Entry::Type::Int) {
      bits = "int " + std::to_string(e.i);
    } else {
      bits = "string " + e.s;
    }
    keys.push_back(e.key + " = " + bits);
  }
  return keys;
}

// A playback in a game on the player's saved progress (a session script's `replay`, WATCH REPLAY):
// the race run again stores its car, level, paint, time and place, and what it unlocks, but none of
// it may reach the saved game, nor may it undo what the player's own race left there.
TEST_F(ReplayPlayerTest, APlaybackLeavesEverySavedKeyAsItWas) {
  QuickRaceResult raced = Race(2, true);
  ASSERT_TRUE(raced.finished);
  ReplayFile file;
  ASSERT_EQ(ReplayFile::Read(raced.replay, file), "");
  // The recording ran car 1 with a paint of its own: the saved game has another car and paint.
  file.SetField("paint", "DefaultCar 0x1p-1 0x1p-2 0x1p-3");
  Game::Config config;
  config.dataDir = dir_;
  config.onlyLevel = 2;
  std::vector<std::string> before;
  {
    Game game(config);
    progress::kSelectedPlayerCar.Set(4);
    progress::kLevelNumber.Set(7);
    progress::DisplayLevelUnlockedTagKey(3).Set(1);
    for (const progress::FloatKey& key : progress::ColorKeys("DefaultCar")) {
      key.Set(0.75f);
    }
    game.store().Save();
    before = SavedKeys(game.store());
    ReplayOutcome played = PlayReplay(game, file);
    EXPECT_TRUE(played.refused.empty()) << played.refused;
    EXPECT_TRUE(played.result.finished);
    EXPECT_EQ(SavedKeys(game.store()), before);
  }
  PreferenceStore reopened(dir_ + "/" + Game::kProgressFileName);
  EXPECT_EQ(SavedKeys(reopened), before);
}

TEST_F(ReplayPlayerTest, AChangedInputIsReportedAtTheFrameItChanged) {
  // Driven by keys, so that the recording holds the throttle key that is altered below.
  QuickRaceResult raced = Race(2, false);
  ASSERT_TRUE(raced.finished);
  ReplayFile file;
  ASSERT_EQ(ReplayFile::Read(raced.replay, file), "");
  // Half way: the car is at speed, so letting go of the throttle for one frame moves it differently.
  const std::size_t k = file.frames.size() / 2;
  // If Up were not held on this frame, clearing it would change nothing and the playback would
  // match.
  ASSERT_TRUE(file.frames[k].input.held[static_cast<std::size_t>(Key::Up)]);
  file.frames[k].input.held[static_cast<std::size_t>(Key::Up)] = false;

  ReplayOutcome played = Play(file);
  // Not refused and yet not matched: the playback ran and came apart, unlike a recording that is
  // turned away at the start.
  EXPECT_TRUE(played.refused.empty()) << played.refused;
  EXPECT_FALSE(played.Matched());
  // The car's input is read in Update, after the frame's physics step: the cars first part on the
  // frame after.
  EXPECT_EQ(played.firstDifferentFrame, static_cast<long>(k) + 1);
}

TEST_F(ReplayPlayerTest, ARecordingOfAnotherBuildOrADamagedSetUpIsNotPlayed) {
  QuickRaceResult raced = Race(1, true);
  ASSERT_TRUE(raced.finished);
  ReplayFile sound;
  ASSERT_EQ(ReplayFile::Read(raced.replay, sound), "");
  // The untouched recording carries the running build's version, so each refusal below comes from
  // the one field that was changed.
  EXPECT_EQ(sound.Field("version"), GameVersion());
  struct Case {
    const char* field;
    std::string value;
    const char* said;
  };
  const Case cases[] = {
      {"version", "0.1.0+0123456789ab", "made by Rushvale 0.1.0+0123456789ab"},
      {"version", "", "(no version)"},
      {"level", "11", "no level"},
      {"clock", "1 2 3", "clocks"},
      {"chance", "not a state", "chance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    ReplayFile file = sound;
    file.SetField(c.field, c.value);
    Game::Config config;
    Game game(config);
    ReplayOutcome played = PlayReplay(game, file);
    EXPECT_NE(played.refused.find(c.said), std::string::npos) << played.refused;
    // A refusal must not pass for a match just because no frame was compared.
    EXPECT_FALSE(played.Matched());
    // Nothing was raced.
    EXPECT_TRUE(played.result.racers.empty());
    EXPECT_EQ(game.engine().time().frameCount, 0u);
  }
}

// The ghost's file in a data directory, and a race of its track entered as a quick race does.
class GhostTest : public ReplayPlayerTest {
 protected:
  std::string GhostFile() const { return race::GhostLap::PathFor(dir_ + "/replays", 1); }
  void Enter(Game& game) { ASSERT_TRUE(PrepareQuickRace(game, 1, 1, true)); }
  Game::Config Config() const {
    Game::Config config;
    config.dataDir = dir_;
    config.onlyLevel = 1;
    return config;
  }
};

TEST_F(GhostTest, TheGhostWaitsOnTheLineThenDrivesTheLapFromTheCrossing) {
  race::GhostLap lap;
  lap.level = 1;
  lap.lapSeconds = 20.0f;
  // Straight along +X at 10 m/s, pointing that way.
  for (int i = 0; i <= 600; ++i) {
    lap.samples.push_back({{static_cast<float>(i) / 3.0f, 0.5f, 1000.0f}, 1.5707963f});
  }
  std::filesystem::create_directories(dir_ + "/replays");
  ASSERT_EQ(lap.Save(GhostFile()), "");
  Game game(Config());
  Enter(game);
  GameObject* ghost = game.engine().world().FindByName("Ghost");
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->GetComponentsInChildren<Collider>(true).size(), 0u);
  race::RaceSession& session = race::RaceSession::In(game.engine().world());
  auto clock = [&session] { return static_cast<double>(session.RaceTime()); };
  long frames = 0;
  while (session.LapsOf(race::RacerSlots::kPlayer) < 1 && frames++ < 60 * 120) {
    game.engine().Frame(1.0 / 60.0);
    ASSERT_NEAR(ghost->transform().Position().x, 0.0f, 1e-4f) << "frame " << frames;
  }
  ASSERT_EQ(session.LapsOf(race::RacerSlots::kPlayer), 1);
  const double crossed = clock();
  for (int i = 0; i < 90; ++i) {
    game.engine().Frame(1.0 / 60.0);
  }
  EXPECT_NEAR(ghost->transform().Position().x, (clock() - crossed) * 10.0, 0.05);
  EXPECT_GT(ghost->transform().Position().x, 10.0f);
  EXPECT_NEAR(ghost->transform().Forward().x, 1.0f, 1e-3f);
}

TEST_F(GhostTest, ADamagedGhostIsSetAsideAndTheRaceGoesOnWithout) {
  std::filesystem::create_directories(dir_ + "/replays");
  std::ofstream(GhostFile()) << "RVRP not a ghost at all";
  Game game(Config());
  Enter(game);
  // Inactive objects are searched as well, so a ghost that was created and merely hidden would
  // fail here.
  EXPECT_EQ(game.engine().world().FindByNameIncludingInactive("Ghost"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(GhostFile()));
  int aside = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_ + "/replays")) {
    // rfind with position 0 matches only at the start of the name, so the varying end after the
    // last dash is ignored.
    aside += e.path().filename().string().rfind("ghost-level1.rvg.corrupt-", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(aside, 1);
  // Ten simulated seconds, to show that the race keeps running after the bad file.
  for (int i = 0; i < 600; ++i) {
    game.engine().Frame(1.0 / 60.0);
  }
  EXPECT_EQ(game.engine().scenes().GetActiveScene().name, "Gameplay1");
}

// A lap quicker than the fastest car can drive the track would stand as its best for ever: it is set
// aside like a damaged file, and the race goes on without a ghost.
TEST_F(GhostTest, ALapNoCarCouldDriveIsSetAside) {
  race::GhostLap lap;
  lap.level = 1;
  lap.lapSeconds = 1.4e-45f;
  lap.samples = {{{0.0f, 0.0f, 0.0f}, 0.0f}, {{1.0f, 0.0f, 0.0f}, 0.0f}};
  std::filesystem::create_directories(dir_ + "/replays");
  ASSERT_EQ(lap.Save(GhostFile()), "");
  Game game(Config());
  Enter(game);
  EXPECT_EQ(game.engine().world().FindByNameIncludingInactive("Ghost"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(GhostFile()));
}

// A ghost file holds no frames; one that claims millions of them costs nothing to refuse.
TEST_F(GhostTest, AGhostFileAskingForFramesIsRefusedCheaply) {
  std::filesystem::create_directories(dir_ + "/replays");
  std::ofstream(GhostFile(), std::ios::binary)
      << testing::HandMadeRecording({{"kind", "ghost"}, {"level", "1"}, {"car", "1"}, {"lapSeconds", "0x1.4p+5"},
                                     {"samples", std::string(32, '\0')}},
                                    1U << 26, testing::OneRun(1U << 26));
  const testing::ChildCost cost = testing::CostInChild([&] {
    race::GhostLap lap;
    return race::GhostLap::Load(GhostFile(), 1, lap);
  });
  EXPECT_TRUE(cost.refused) << cost.how;
  EXPECT_LT(cost.seconds, 1.0);
  EXPECT_LT(cost.peakMegabytes, 100);
}

TEST_F(GhostTest, SwitchedOffThereIsNoGhost) {
  race::GhostLap lap;
  lap.level = 1;
  lap.lapSeconds = 20.0f;
  // A sound lap of two samples, so only the switch can explain why no ghost appears.
  lap.samples = {{{0.0f, 0.0f, 0.0f}, 0.0f}, {{1.0f, 0.0f, 0.0f}, 0.0f}};
  std::filesystem::create_directories(dir_ + "/replays");
  ASSERT_EQ(lap.Save(GhostFile()), "");
  Game game(Config());
  // Set before Enter, because the ghost is created or left out while the race is prepared.
  progress::kGhostOff.Set(1);
  Enter(game);
  EXPECT_EQ(game.engine().world().FindByNameIncludingInactive("Ghost"), nullptr);
  // Switching the ghost off must not cost the player the stored lap.
  EXPECT_TRUE(std::filesystem::exists(GhostFile()));
}

}  // namespace
}  // namespace rv::app
