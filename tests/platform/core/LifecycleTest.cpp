/*
 * Drives an engine frame by frame and checks which lifecycle calls its components receive, and in
 * what order. Recorders write lines such as "a.Awake" to the journal shared through the fixture,
 * and Take empties it, so an expectation covers what was written since the previous Take. Handlers
 * set with On make a recorder add, destroy or throw in the middle of a call. The tests cover
 * waking, starting, switching off and on, destruction, failing calls and the skipping of phases a
 * type does not declare.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the lines that begin with the label and a dot, in their journal order. The dot belongs to
// the match: "new" takes "new.Start" but would not take "newer.Start".
std::vector<std::string> Only(const std::vector<std::string>& lines, const std::string& label) {
  std::vector<std::string> out;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
               [&](const std::string& l) { return l.rfind(label + ".", 0) == 0; });
  return out;
}

TEST_F(EngineTest, StartRunsOnceBeforeTheFirstFrameInCreationOrderAfterAwakeAndOnEnable) {
  engine.world().BeginBuild();
  GameObject* x = Make("X");
  GameObject* y = Make("Y");
  // Order goes by component, not by object: walking X and then Y would give a, c, b, while the
  // expected order is a, b, c.
  Record(x, "a");
  Record(y, "b");
  Record(x, "c");  // created last, though its object comes first
  EXPECT_THAT(Take(), IsEmpty()) << "nothing wakes while the scene is being built";
  engine.world().EndBuild();
  EXPECT_THAT(Take(), ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable"));

  // All Starts come before the first FixedUpdate, and each phase runs through all three components
  // before the next phase begins.
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("a.Start", "b.Start", "c.Start", "a.FixedUpdate", "b.FixedUpdate",
                                  "c.FixedUpdate", "a.Update", "b.Update", "c.Update", "a.LateUpdate",
                                  "b.LateUpdate", "c.LateUpdate"));
  Frames(3);
  for (const std::string& line : Take()) {
    EXPECT_EQ(line.find("Start"), std::string::npos) << line;
  }
}

TEST_F(EngineTest, StartOrderFollowsCreationEvenWhenAnEarlierComponentWakesLater) {
  // The object is inactive when "early" is added, so "other" wakes first. Start still puts "early"
  // first, because it sorts by creation and not by waking.
  GameObject* late = Make("Late");
  late->SetActive(false);
  Record(late, "early");
  Record(Make("Other"), "other");
  late->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("other.Awake", "other.OnEnable", "early.Awake", "early.OnEnable"));
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("early.Start", "other.Start", "early.FixedUpdate", "other.FixedUpdate",
                                  "early.Update", "other.Update", "early.LateUpdate", "other.LateUpdate"));
}

TEST_F(EngineTest, AComponentSwitchedOffBeforeItsFirstFrameStartsOnceItIsSwitchedOn) {
  struct Case {
    const char* name;
    // Switches the recorder off or on, so both ways of doing it go through the same steps.
    std::function<void(Recorder&, bool)> set;
  };
  const Case cases[] = {
      {"object deactivated", [](Recorder& r, bool on) { r.gameObject().SetActive(on); }},
      {"component disabled", [](Recorder& r, bool on) { r.SetEnabled(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder* r = Record(Make("Late"), "late");
    c.set(*r, false);
    Frames(2);
    EXPECT_EQ(r->Calls("Start"), 0);
    EXPECT_EQ(r->Calls("Update"), 0);
    c.set(*r, true);
    Frames(1);
    EXPECT_EQ(r->Calls("Start"), 1);
    EXPECT_EQ(r->Calls("Update"), 1);
    // Off and on again with no frame between: Start must stay at one call, since it belongs to the
    // component's life and not to each enabling.
    c.set(*r, false);
    c.set(*r, true);
    Frames(1);
    EXPECT_EQ(r->Calls("Start"), 1);
  }
}

// A component added at any point of a frame wakes at once but waits for the next frame to start,
// and gets no frame call before its Start.
class AddedDuringFrame : public EngineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AddedDuringFrame, StartsAtTheBeginningOfTheNextFrame) {
  const std::string phase = GetParam();
  Recorder* host = Record(Make("Host"), "host");
  // For "Start" the host must not have started yet, or its handler would never run. For the other
  // phases a frame goes by first, so the host is already running when it adds the component.
  if (phase != "Start") {
    Frames(1);
  }
  Recorder* added = nullptr;
  host->On(phase, [&](Recorder&) {
    // The handler runs again in the second frame for a repeating phase, so the check keeps it to
    // one added component.
    if (added == nullptr) {
      added = Record(Make("Added"), "new");
    }
  });
  // Ping is no phase of the frame: it has to be requested, and with a delay of zero it falls due
  // in the next frame.
  if (phase == "Ping") {
    host->Invoke("Ping", 0.0f);
  }
  Take();

  Frames(1);
  ASSERT_NE(added, nullptr);
  EXPECT_THAT(Only(Take(), "new"), ElementsAre("new.Awake", "new.OnEnable"));
  EXPECT_FALSE(added->Started());

  Frames(1);
  std::vector<std::string> next = Take();
  EXPECT_THAT(Only(next, "new"), ElementsAre("new.Start", "new.FixedUpdate", "new.Update", "new.LateUpdate"));
  EXPECT_LT(std::find(next.begin(), next.end(), "new.Start"),
            std::find(next.begin(), next.end(), "host.FixedUpdate"))
      << "Start comes before the frame's physics steps";
}

INSTANTIATE_TEST_SUITE_P(Phases, AddedDuringFrame,
                         ::testing::Values("Start", "FixedUpdate", "Update", "Ping", "LateUpdate"));

TEST_F(EngineTest, LifecycleRunsFromAwakeToOnDestroy) {
  GameObject* car = Make("Car");
  Recorder* a = Record(car, "a");
  GameObject* ghost = Make("Ghost");
  ghost->SetActive(false);
  Record(ghost, "ghost");  // never active: never woken, so never told it is destroyed
  Recorder* idle = Record(Make("Idle"), "idle");
  EXPECT_THAT(Take(), ElementsAre("a.Awake", "a.OnEnable", "idle.Awake", "idle.OnEnable"));
  idle->SetEnabled(false);
  EXPECT_THAT(Take(), ElementsAre("idle.OnDisable"));

  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"));

  // The frame spent inactive leaves no lines between OnDisable and OnEnable, and coming back
  // brings no second Start.
  car->SetActive(false);
  Frames(1);
  car->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("a.OnDisable", "a.OnEnable"));
  a->SetEnabled(false);
  Frames(1);
  a->SetEnabled(true);
  EXPECT_THAT(Take(), ElementsAre("a.OnDisable", "a.OnEnable"));

  // The object is destroyed from inside its own Update, so it gets no LateUpdate in that frame.
  // "idle" was asked to go earlier and is already disabled, hence its lone OnDestroy ahead of the
  // lines for "a".
  a->On("Update", [](Recorder& self) { Destroy(&self.gameObject()); });
  Destroy(ghost);
  Destroy(idle);
  Frames(1);
  EXPECT_THAT(Take(),
              ElementsAre("a.FixedUpdate", "a.Update", "idle.OnDestroy", "a.OnDisable", "a.OnDestroy"));
  Frames(1);
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_EQ(engine.world().ObjectCount(), 1u);  // "Idle" lost its component, not itself
}

TEST_F(EngineTest, AThrowingStartIsLoggedAndTriedAgainNextFrame) {
  LogCapture log;
  Recorder* bad = Record(Make("Bad"), "bad");
  Record(Make("Good"), "good");
  int failures = 1;
  bad->On("Start", [&](Recorder&) {
    // Throws on the first call, when failures is 1, and passes on the second, when it is 0.
    if (failures-- > 0) {
      throw std::runtime_error("no checkpoints");
    }
  });
  Take();

  Frames(1);
  // The failed Start is still in the journal, but "bad" gets no other call in this frame, while
  // "good" runs as usual.
  EXPECT_THAT(Take(),
              ElementsAre("bad.Start", "good.Start", "good.FixedUpdate", "good.Update", "good.LateUpdate"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Start of Recorder on 'Bad' failed: no checkpoints"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_FALSE(bad->Started());

  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("bad.Start", "bad.FixedUpdate", "good.FixedUpdate", "bad.Update",
                                  "good.Update", "bad.LateUpdate", "good.LateUpdate"));
  Frames(2);
  EXPECT_EQ(bad->Calls("Start"), 2);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(EngineTest, AThrowingCallIsLoggedAndTheFrameGoesOn) {
  const char* calls[] = {"FixedUpdate", "Update", "Ping", "LateUpdate", "OnDestroy"};
  for (const std::string call : calls) {
    SCOPED_TRACE(call);
    // Held by Ref because in the OnDestroy round the object is gone before the end of the round
    // asks for it again.
    Ref<GameObject> thrower = Make("Thrower");
    Recorder* t = Record(thrower.Get(), "thrower");
    Recorder* witness = Record(Make("Witness"), "witness");
    Frames(1);
    // Set after a frame has passed, so Start is over and the failure falls in the frame being
    // measured.
    t->On(call, [](Recorder&) { throw std::runtime_error("boom"); });
    if (call == "Ping") {
      t->Invoke("Ping", 0.0f);
    }
    if (call == "OnDestroy") {
      Destroy(thrower.Get());
    }
    LogCapture log;
    int lateBefore = witness->Calls("LateUpdate");
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, call + " of Recorder on 'Thrower' failed: boom"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // The witness was created after the thrower, so its LateUpdate shows that the frame carried on
    // past the failure to its last phase.
    EXPECT_EQ(witness->Calls("LateUpdate"), lateBefore + 1);
    Destroy(thrower.Get());
    Destroy(&witness->gameObject());
    Frames(1);
  }
}

// A type that adds nothing of its own to the frame's phases: its base's calls are its calls. The world
// leaves out a type's phase from its declarations, before it ever runs.
class QuietRecorder : public Recorder {
  RV_COMPONENT(QuietRecorder)

 public:
  using Recorder::Recorder;
};

// The opposite case to QuietRecorder: it declares one phase itself and inherits straight from
// Component.
class UpdateOnly : public Component {
  RV_COMPONENT(UpdateOnly)

 public:
  int updates = 0;

 protected:
  void Update() override { ++updates; }
};

TEST_F(EngineTest, APhaseIsSkippedOnlyWhenNoClassOnTheWayToComponentDeclaresIt) {
  auto* inherited = Make("Inherited")->AddComponent<QuietRecorder>(&journal, "q");
  auto* own = Make("Own")->AddComponent<UpdateOnly>();
  // Two frames of kFrame are expected to bring two physics steps, so all the counts below are 2.
  Frames(2);
  EXPECT_EQ(inherited->Calls("FixedUpdate"), 2);
  EXPECT_EQ(inherited->Calls("Update"), 2);
  EXPECT_EQ(inherited->Calls("LateUpdate"), 2);
  EXPECT_EQ(own->updates, 2);
}

}  // namespace
}  // namespace rv::test
