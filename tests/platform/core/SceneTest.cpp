/*
 * Checks how one scene replaces another: when a requested load takes effect, in what order old
 * objects end and new ones begin, and what outlives the change. Recorder components and engine
 * event subscribers write to one shared journal, so a test can compare a whole sequence as a list
 * of strings. Take() hands over the lines gathered so far and empties the journal, so each check
 * covers what happened since the last one. Tests start with Menu loaded, ask for another scene,
 * then run engine.Frame to let the load happen.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/core/Routine.h"

namespace rv::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class SceneTest : public EngineTest {
 protected:
  // Registration order gives the build indices, Menu 0 and Race 1, which the tests rely on. A
  // builder runs again each time its scene loads, so a second load of Menu makes new objects.
  void SetUp() override {
    engine.scenes().Register("Menu", [this](World& w) {
      w.CreateObject("MenuCam")->AddComponent<Recorder>(&journal, "menu");
      w.CreateObject("Hud")->AddComponent<Recorder>(&journal, "hud");
    });
    engine.scenes().Register(
        "Race", [this](World& w) { w.CreateObject("Track")->AddComponent<Recorder>(&journal, "track"); });
    engine.sceneUnloading.Subscribe([this] { journal.push_back("sceneUnloading"); });
    engine.sceneLoaded.Subscribe(
        [this](int index) { journal.push_back("sceneLoaded " + std::to_string(index)); });
    engine.frameEnded.Subscribe([this] { journal.push_back("frameEnded"); });
    ASSERT_TRUE(engine.LoadSceneNow("Menu"));
    // Taking the journal here also clears the lines of this first load, which would otherwise turn
    // up in the exact lists the tests compare.
    ASSERT_THAT(Take(), Contains("hud.Start")) << "loading at once also starts the scene";
  }
  // The lookup result is used without a null check, so the name must belong to an object that
  // exists at the moment of the call.
  Recorder* In(std::string_view object) { return FindByName(object)->GetComponent<Recorder>(); }
};

TEST_F(SceneTest, ALoadAskedForMidFrameHappensAtTheEndOfThatFrame) {
  In("MenuCam")->On("Update", [](Recorder&) { EXPECT_TRUE(LoadScene("Race")); });
  bool oldSceneStillThere = false;
  // LateUpdate comes after the request made in Update, so this looks at the world while the load
  // is pending.
  In("Hud")->On("LateUpdate", [&](Recorder&) {
    oldSceneStillThere =
        FindByName("MenuCam") != nullptr && FindByName("Track") == nullptr && GetActiveScene().name == "Menu";
  });
  Ref<GameObject> cam = FindByName("MenuCam");

  engine.Frame(kFrame);
  EXPECT_TRUE(oldSceneStillThere);
  // The old scene ends completely before the new one is built: sceneUnloading, then disable and
  // destroy for each object, then Awake and OnEnable for Track, then sceneLoaded. Track has no
  // Start line yet, because Start waits for the next frame after a load made this way.
  EXPECT_THAT(Take(), ElementsAre("menu.FixedUpdate", "hud.FixedUpdate", "menu.Update", "hud.Update",
                                  "menu.LateUpdate", "hud.LateUpdate", "sceneUnloading", "menu.OnDisable",
                                  "menu.OnDestroy", "hud.OnDisable", "hud.OnDestroy", "track.Awake",
                                  "track.OnEnable", "sceneLoaded 1", "frameEnded"));
  // A Ref turns false once its object is destroyed, so it can be tested here where a raw pointer
  // would dangle.
  EXPECT_FALSE(cam);
  EXPECT_EQ(FindByName("Hud"), nullptr);
  ASSERT_NE(FindByName("Track"), nullptr);
  EXPECT_EQ(engine.world().ObjectCount(), 1u);
  EXPECT_EQ(GetActiveScene().name, "Race");
  EXPECT_EQ(GetActiveScene().buildIndex, 1);

  engine.Frame(kFrame);
  EXPECT_THAT(Take(), ElementsAre("track.Start", "track.FixedUpdate", "track.Update", "track.LateUpdate",
                                  "frameEnded"));
}

// The routine holds a raw pointer across the wait, so the Recorder must still exist when it
// resumes.
Routine PingAfterRealSeconds(double seconds, Recorder* self) {
  co_await WaitForSecondsRealtime{seconds};
  self->Ping();
}

TEST_F(SceneTest, AnObjectKeptAcrossLoadsSurvivesWithItsChildrenWorkAndState) {
  GameObject* music = Make("Music");
  Recorder* player = Record(music, "music");
  GameObject* speaker = Make("Speaker", music);
  DontDestroyOnLoad(music);
  GameObject* holder = Make("Holder");
  DontDestroyOnLoad(Make("Box", holder));  // keeping a child keeps its whole tree
  // Gets Start over with before any load, so the count of one at the end shows that loading does
  // not start a kept object again.
  engine.Frame(kFrame);
  player->value = 42;
  player->Invoke("Ping", 0.5f);
  player->StartRoutine(PingAfterRealSeconds(0.5, player));
  Ref<GameObject> cam = FindByName("MenuCam");
  Ref<GameObject> kept[] = {music, speaker, holder, FindByName("Box")};
  Take();

  ASSERT_TRUE(LoadScene("Race"));
  engine.Frame(kFrame);
  EXPECT_FALSE(cam);
  // Speaker is kept through its parent and Holder through its child Box, though neither was passed
  // to DontDestroyOnLoad itself.
  for (const Ref<GameObject>& k : kept) {
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->KeptAcrossLoads());
    EXPECT_EQ(FindByName(k->Name()), k.Get());
  }
  EXPECT_EQ(player->value, 42);
  std::vector<std::string> lines = Take();
  EXPECT_THAT(lines, Not(Contains("music.OnDestroy")));
  EXPECT_THAT(lines, Not(Contains("music.OnDisable")));

  ASSERT_TRUE(LoadScene("Menu"));
  // These frames must add up to the rest of the half second that both the delayed call and the
  // routine wait for.
  for (int i = 0; i < 40; ++i) {
    engine.Frame(kFrame);
  }
  // One Ping comes from Invoke and one from the routine.
  EXPECT_EQ(player->Calls("Ping"), 2) << "its delayed call and its routine outlived two loads";
  EXPECT_EQ(player->Calls("Awake"), 1);
  EXPECT_EQ(player->Calls("Start"), 1);
  EXPECT_EQ(engine.world().FindByName("Music"), music);
}

TEST_F(SceneTest, AnUnknownSceneIsLoggedAndChangesNothing) {
  struct Case {
    std::function<bool()> load;
    std::string error;
  };
  // With two scenes the valid indices are 0 and 1, so 2 is the first one past the end. Deferred
  // and immediate loads must refuse with the same message.
  const Case cases[] = {
      {[] { return LoadScene("Nowhere"); },
       "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings"},
      {[] { return LoadScene(2); },
       "Scene with build index 2 couldn't be loaded because it has not been added to the build settings"},
      {[] { return LoadScene(-1); },
       "Scene with build index -1 couldn't be loaded because it has not been added to the build settings"},
      {[this] { return engine.LoadSceneNow("Nowhere"); },
       "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings"},
      {[this] { return engine.LoadSceneNow(5); },
       "Scene with build index 5 couldn't be loaded because it has not been added to the build settings"},
  };
  GameObject* cam = FindByName("MenuCam");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    LogCapture log;
    EXPECT_FALSE(c.load());
    // Runs a frame to show that a refused request leaves nothing pending and is not logged a
    // second time.
    engine.Frame(kFrame);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_THAT(Take(), Not(Contains("sceneUnloading")));
    EXPECT_EQ(GetActiveScene().name, "Menu");
    EXPECT_EQ(FindByName("MenuCam"), cam);
  }

  // A bad request does not cancel a good one made earlier in the same frame.
  EXPECT_TRUE(LoadScene("Race"));
  EXPECT_FALSE(LoadScene("Nowhere"));
  engine.Frame(kFrame);
  EXPECT_EQ(GetActiveScene().name, "Race");
}

TEST_F(SceneTest, ScenesLoadByBuildIndexAndTheLastRequestOfAFrameWins) {
  EXPECT_EQ(engine.scenes().BuildIndexOf("Race"), 1);
  EXPECT_EQ(engine.scenes().NameAt(1), "Race");
  EXPECT_TRUE(LoadScene(1));
  engine.Frame(kFrame);
  EXPECT_EQ(GetActiveScene().name, "Race");
  EXPECT_EQ(GetActiveScene().buildIndex, 1);
  EXPECT_THAT(Take(), Contains("sceneLoaded 1"));

  EXPECT_TRUE(LoadScene("Race"));
  // Replaces the pending request for Race, so the frame unloads once and goes straight to Menu
  // without building Race in between.
  EXPECT_TRUE(LoadScene(0));
  engine.Frame(kFrame);
  std::vector<std::string> lines = Take();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "sceneUnloading"), 1);
  EXPECT_THAT(lines, Contains("sceneLoaded 0"));
  EXPECT_EQ(GetActiveScene().name, "Menu");
  EXPECT_NE(FindByName("MenuCam"), nullptr);
  EXPECT_EQ(FindByName("Track"), nullptr);

  LogCapture log;
  // A duplicate name returns false and adds no entry, so the existing build indices stay as they
  // were.
  EXPECT_FALSE(engine.scenes().Register("Menu", [](World&) {}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene 'Menu' is registered twice; the second one is ignored"));
  EXPECT_EQ(engine.scenes().SceneCount(), 2);
}

}  // namespace
}  // namespace rv::test
