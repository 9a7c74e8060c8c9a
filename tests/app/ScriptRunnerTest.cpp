/*
 * Runs short scripts against a real Game with two small scenes, and checks what the commands do
 * and the exact message when one fails. The fixture starts the game in the scene Start and gives
 * it to a ScriptRunner with a log capture and an output stream; the tests then look at the return
 * code, Error(), the printed text or the engine's time. Counter records what happens to it in
 * PlayerPrefs and the log, where script lines can read it. Run calls within one test share the
 * game and the runner, so preferences, scene and log position carry over.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/Game.h"
#include "app/ScriptRunner.h"
#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rv::app {
namespace {

// A screen's component as the game writes them: public operations, a trigger reaction and a key.
class Counter : public Component {
  RV_COMPONENT(Counter)

 public:
  // Only operations added here can be reached by a script's call, and the error for an unknown one
  // lists them in this order.
  static void DescribeOperations(Ops<Counter>& ops) {
    ops.Add("Bump", &Counter::Bump);
    ops.Add("Add", &Counter::Add);
    ops.Add("Name", &Counter::Name);
  }
  // The first call finds no stored value and counts from 0, so one Bump leaves 1.
  void Bump() { PlayerPrefs::SetInt("bumps", PlayerPrefs::GetInt("bumps") + 1); }
  void Add(int n) { PlayerPrefs::SetInt("added", PlayerPrefs::GetInt("added") + n); }
  void Name(const std::string& s) { PlayerPrefs::SetString("name", s); }

 protected:
  void Update() override {
    // True only on the frame the key goes down, so one press logs one line; GetKey below is true
    // on each frame the key is held.
    if (Input::GetKeyDown(Key::Escape)) {
      Log::Warning("escape pressed");
    }
    if (Input::GetKey(Key::Up)) {
      PlayerPrefs::SetInt("upFrames", PlayerPrefs::GetInt("upFrames") + 1);
    }
  }
  void OnTriggerEnter(Collider& other) override {
    // Other colliders are ignored, so the log line shows that the trigger command passed on the
    // object with the requested tag.
    if (other.gameObject().CompareTag("PlayerCar")) {
      Log::Info("crossed " + gameObject().Name());
    }
  }
};

void BuildStart(World& world) {
  GameObject* panel = world.CreateObject("Panel");
  // The text sits on a child, so a check on Panel passes only if the search goes below the named
  // object.
  GameObject* label = world.CreateObject("Label", &panel->transform());
  label->AddComponent<Text>()->text = "Hello, driver";
  GameObject* go = world.CreateObject("OnGo");
  // Only asks for the scene: Start stays active until a frame has been run.
  go->AddComponent<Button>()->onClick.AddListener([] { LoadScene("Second"); });
  GameObject* hidden = world.CreateObject("Hidden");
  hidden->AddComponent<Button>();
  // It has a working button, so a refused click can only be due to the object being inactive.
  hidden->SetActive(false);
  GameObject* locked = world.CreateObject("Locked");
  // Active but not interactable, so this click is refused for a different reason than the one on
  // Hidden.
  locked->AddComponent<Button>()->interactable = false;
  GameObject* gate = world.CreateObject("Gate");
  gate->AddComponent<Collider>()->isTrigger = true;
  gate->AddComponent<Counter>();
  GameObject* car = world.CreateObject("Car");
  car->SetTag("PlayerCar");
  // The trigger command requires a collider on the tagged object as well as one on the gate.
  car->AddComponent<Collider>();
}

void BuildSecond(World& world) {
  world.CreateObject("SecondRoot");
}

class ScriptRunnerTest : public ::testing::Test {
 protected:
  ScriptRunnerTest() {
    Log::SetStderr(false);
    Game::Config config;
    config.registerScenes = [](SceneManager& scenes) {
      scenes.Register("Start", BuildStart);
      scenes.Register("Second", BuildSecond);
    };
    game_ = std::make_unique<Game>(config);
    // A fixed time lets the clock test name the exact second that is printed.
    game_->engine().clock().Set(*LocalDateTime::ParseIso("2026-05-01T12:00:00"));
    // EXPECT and not ASSERT, because the fatal form returns from the function, which a constructor
    // does not allow.
    EXPECT_TRUE(game_->Start());
    // The 60 is the number of frames per simulated second, which turns the seconds of wait and
    // hold into frames.
    runner_ = std::make_unique<ScriptRunner>(*game_, log_, out_, 60);
  }
  ~ScriptRunnerTest() override { Log::SetStderr(true); }

  // The name is only a label for the messages; no such file is read.
  int Run(const std::string& text) { return runner_->RunText(text, "t.rvs"); }

  // Members are destroyed in reverse order, so runner_ goes before the stream, the game and the
  // log capture it was given.
  LogCapture log_;
  std::unique_ptr<Game> game_;
  std::ostringstream out_;
  std::unique_ptr<ScriptRunner> runner_;
};

TEST_F(ScriptRunnerTest, DrivesTheGameAndChecksWhatItShows) {
  // The click's load needs a frame, while the scene command takes effect at once: the next line
  // already calls Counter in the new scene. Holding Up for 0.5 seconds at 60 frames a second gives
  // the 30 counted in upFrames.
  const char* script = R"(
expect scene Start
expect text Panel "Hello, driver"   # found on a child
expect active Hidden false
click OnGo
expect scene Start                  # the load happens at the end of a frame
frames 1
expect scene Second
scene Start
call Counter.Bump
call Counter.Add 5
call Counter.Name "Kit"
expect prefs bumps 1
expect prefs added 5
expect prefs name "Kit"
trigger Gate PlayerCar
expect log log "crossed Gate"
key Escape
frames 1
expect log warning "escape pressed"
hold Up 0.5
expect prefs upFrames 30
expect timescale 1
)";
  EXPECT_EQ(Run(script), 0) << runner_->Error();
}

TEST_F(ScriptRunnerTest, AFailingLineStopsTheRunWithWhereWhatAndWhy) {
  struct Case {
    const char* script;
    const char* error;
  };
  // Each message is the script's name, the line number, the line as written and the reason. The
  // two-line scripts show that the number is that of the failing line, and that the lines before
  // it have taken effect.
  const Case cases[] = {
      {"expect scene Second", "t.rvs:1: expect scene Second: expected scene 'Second', found scene 'Start'"},
      {"frames 1\nexpect text Panel \"Bye\"",
       "t.rvs:2: expect text Panel \"Bye\": expected \"Bye\", found \"Hello, driver\""},
      {"click Hidden", "t.rvs:1: click Hidden: expected 'Hidden' to be active, found it inactive"},
      {"click Locked",
       "t.rvs:1: click Locked: expected the button 'Locked' to take the click, found it not interactable"},
      {"click Nobody", "t.rvs:1: click Nobody: expected an object named 'Nobody', found none"},
      {"click Panel", "t.rvs:1: click Panel: expected a button on 'Panel', found none"},
      {"call Counter.Fly",
       "t.rvs:1: call Counter.Fly: expected an operation 'Fly' on Counter, found only Bump, Add, Name"},
      {"call Counter.Add many",
       "t.rvs:1: call Counter.Add many: expected Counter.Add to take 'many', found it takes an integer"},
      {"call Ghost.Bump", "t.rvs:1: call Ghost.Bump: expected a live Ghost component, found none"},
      {"trigger Panel PlayerCar",
       "t.rvs:1: trigger Panel PlayerCar: expected a trigger collider on 'Panel', found none"},
      {"trigger Gate enemyCar1",
       "t.rvs:1: trigger Gate enemyCar1: expected an active object tagged 'enemyCar1' with a collider, found "
       "none"},
      {"prefs set Coins int 1.5", "t.rvs:1: prefs set Coins int 1.5: expected a 32-bit integer, found '1.5'"},
      {"prefs set Coins int 7\nexpect prefs Coins absent",
       "t.rvs:2: expect prefs Coins absent: expected 'Coins' absent, found 'Coins' = 7 (int)"},
      {"expect prefs Gems 7", "t.rvs:1: expect prefs Gems 7: expected 'Gems' = 7, found 'Gems' absent"},
      {"expect log \"never\"",
       "t.rvs:1: expect log \"never\": expected a log line \"never\", found 0 other lines"},
      {"expect timescale 0", "t.rvs:1: expect timescale 0: expected time scale 0, found 1"},
      {"clock set 2026-02-30T00:00:00",
       "t.rvs:1: clock set 2026-02-30T00:00:00: expected a date and time YYYY-MM-DDTHH:MM:SS, found "
       "'2026-02-30T00:00:00'"},
      {"key Hyperdrive",
       "t.rvs:1: key Hyperdrive: expected a key name such as Escape, Up, Space or A, found 'Hyperdrive'"},
      {"frames -1", "t.rvs:1: frames -1: expected from 0 to 10000000 frames, found -1"},
      {"tilt 2", "t.rvs:1: tilt 2: expected `tilt X` with X from -1 (left) to 1 (right)"},
      {"autopilot on", "t.rvs:1: autopilot on: expected a player car racing, found none in this scene"},
      {"frames", "t.rvs:1: frames: expected `frames N`"},
      {"\"scene\" Menu", "t.rvs:1: \"scene\" Menu: a line starts with a command, found the string 'scene'"},
      {"expect text Panel \"open", "t.rvs:1: expect text Panel \"open: the string is not closed"},
      {"ads show complete", "t.rvs:1: ads show complete: expected an ad on screen, found none"},
      {"ads show later", "t.rvs:1: ads show later: expected complete, skip or fail, found 'later'"},
      {"ads all sometimes", "t.rvs:1: ads all sometimes: expected fill, nofill or error, found 'sometimes'"},
      {"ads all", "t.rvs:1: ads all: expected `ads UNIT fill|nofill|error  or  ads show complete|skip|fail`"},
      {"screenshot", "t.rvs:1: screenshot: expected `screenshot FILE`"},
      {"tap 10", "t.rvs:1: tap 10: expected `tap X Y`"},
      {"mouse 10 10", "t.rvs:1: mouse 10 10: expected `mouse click X Y`"},
      {"clock advance 1e300",
       "t.rvs:1: clock advance 1e300: expected a number of seconds that keeps the clock within the years "
       "0000 to 9999, found '1e300'"},
      {"clock advance -1e12",
       "t.rvs:1: clock advance -1e12: expected a number of seconds that keeps the clock within the years "
       "0000 to 9999, found '-1e12'"},
      {"prefs set K float 1e39",
       "t.rvs:1: prefs set K float 1e39: expected a number within the float range (up to about 3.4e38), "
       "found '1e39'"},
      {"prefs set K float -1e39",
       "t.rvs:1: prefs set K float -1e39: expected a number within the float range (up to about 3.4e38), "
       "found '-1e39'"},
  };
  // The cases share one game, so what one changes stays for the next: Coins is still 7 after its
  // case, which is why the absent key is called Gems. Line numbers start again at 1 with each Run.
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.script), 1) << c.script;
    EXPECT_EQ(runner_->Error(), c.error);
  }
}

TEST_F(ScriptRunnerTest, AScriptPathThatIsNotAReadableFileIsRefused) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rv-script-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    std::string path;
    std::string error;
  };
  // A directory has a message of its own. On Linux it can be opened for reading and fails only at
  // the read itself, so a check of the open alone would not catch it.
  const Case cases[] = {
      {dir.string(), dir.string() + ": cannot read the script: it is a directory"},
      {(dir / "missing.rvs").string(),
       (dir / "missing.rvs").string() + ": cannot read the script: it is not a readable file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runner_->RunFile(c.path), ScriptRunner::kUnreadableScript) << c.path;
    EXPECT_EQ(runner_->Error(), c.error);
  }
  // The limits themselves still pass.
  EXPECT_EQ(Run("clock set 9999-12-31T23:59:00\nclock advance 59\nexpect prefs K absent\n"
                "prefs set K float 3.4e38\nexpect prefs K 3.4e38"),
            0)
      << runner_->Error();
  std::filesystem::remove_all(dir);
}

TEST_F(ScriptRunnerTest, ExpectLogLooksOnlyAtLinesSinceThePreviousOne) {
  // A match uses up the lines seen so far, which is what makes the next check fail.
  EXPECT_EQ(Run("trigger Gate PlayerCar\nexpect log \"crossed Gate\""), 0) << runner_->Error();
  EXPECT_EQ(Run("expect log \"crossed Gate\""), 1) << "the same line must not count twice";
  // The gate is crossed again, so there is a fresh line with the right text. Counter logs it as
  // info, so only the requested level can make this fail.
  EXPECT_EQ(Run("trigger Gate PlayerCar\nexpect log error \"crossed Gate\""), 1) << "the level must match";
}

TEST_F(ScriptRunnerTest, PrintWritesOneJsonObjectALine) {
  // The keys are set in the order b, a, c and printed as a, b, c, so the output does not depend on
  // the order of writing.
  ASSERT_EQ(Run("prefs set b int 2\nprefs set a float 0.5\nprefs set c string \"x\"\nprint prefs\nwait "
                "1\nprint clock"),
            0)
      << runner_->Error();
  std::istringstream lines(out_.str());
  std::string prefs, clock, extra;
  std::getline(lines, prefs);
  std::getline(lines, clock);
  // Exactly two lines: setting preferences and waiting print nothing.
  EXPECT_FALSE(std::getline(lines, extra));
  // The types survive: the integer prints as 2, the float as 0.5 and the string in quotes.
  EXPECT_EQ(prefs, R"({"prefs":{"a":0.5,"b":2,"c":"x"}})");
  // One second of waiting moves the clock from 12:00:00 to 12:00:01. Only the start of the line is
  // compared, so the fields after timescale are left open.
  EXPECT_EQ(clock.rfind(R"({"clock":"2026-05-01T12:00:01","timescale":1.0,)", 0), 0u) << clock;
}

TEST_F(ScriptRunnerTest, WaitRunsWholeFramesOfSimulatedRealTime) {
  // 0.5 seconds at 60 frames a second is 30 frames, a wait of 0 runs none, and 2 more make 32.
  ASSERT_EQ(Run("wait 0.5\nwait 0\nframes 2"), 0) << runner_->Error();
  EXPECT_EQ(runner_->FramesRun(), 32u);
  // Unscaled time has to advance by whole frames only: 32 / 60 is about 0.533 seconds.
  EXPECT_NEAR(game_->engine().time().unscaledTime, 32.0 / 60.0, 1e-9);
}

}  // namespace
}  // namespace rv::app
