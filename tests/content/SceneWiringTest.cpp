/*
 * Builds screens in a real engine and judges them by the world they leave and the errors they log.
 * One test loads each of the game's scenes and expects no wiring fault; the other spoils a good
 * completion screen in one way at a time and expects a single error and no remains. The captured
 * log is emptied before each load, so the errors counted belong to that scene alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "content/CompleteScene.h"
#include "content/GameScenes.h"
#include "content/ScreenLayout.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneWiring.h"
#include "platform/prefs/PlayerPrefs.h"
#include "race/CompleteDetail.h"

namespace rv::content {
namespace {

class SceneWiringTest : public ::testing::Test {
 protected:
  SceneWiringTest() : store_("") {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store_);
  }
  ~SceneWiringTest() override {
    engine_.world().Clear();
    PlayerPrefs::SetStore(nullptr);
    Log::SetStderr(true);
  }

  // Counts error lines holding the text; lines of other levels are ignored even when they match.
  int ErrorsContaining(std::string_view text) const {
    int n = 0;
    for (const LogLine& line : log_.Lines()) {
      n += line.level == LogLevel::Error && line.text.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
  }

  PreferenceStore store_;
  LogCapture log_;
  Engine engine_;
};

TEST_F(SceneWiringTest, EveryScreenOfTheGameIsWiredWhole) {
  RegisterGameScenes(engine_.scenes());
  for (std::string_view name : kSceneNames) {
    SCOPED_TRACE(std::string(name));
    log_.Clear();
    ASSERT_TRUE(engine_.LoadSceneNow(name));
    EXPECT_EQ(ErrorsContaining("Building scene"), 0);
    EXPECT_TRUE(SceneWiringFaults(engine_.world()).empty());
    // An empty world would have no wiring faults either, so an object is looked for as proof of a
    // build.
    EXPECT_NE(engine_.world().FindByName("EventSystem"), nullptr) << "the scene was built";
  }
}

// The completion screen as the game builds it, with one thing wired wrongly on top: each fails its
// build with one line naming the object, the field and the name, and nothing of it is left to fail
// again at every frame.
TEST_F(SceneWiringTest, AMissingFieldOrAnUnknownOperationFailsTheBuildOnceNamingThem) {
  struct Case {
    const char* name;
    std::function<void(World&)> spoil;
    const char* fault;
  };
  const Case cases[] = {
      {"a required field left unset",
       [](World& world) {
         world.FindByName("CompleteDetail")->GetComponent<race::CompleteDetail>()->timesLabels.clear();
       },
       "CompleteDetail: CompleteDetail.timesLabels is not set"},
      {"a list with an entry left empty",
       [](World& world) {
         // Adds one default entry to the list, which must be reported with the same words as the
         // emptied list above.
         world.FindByName("CompleteDetail")->GetComponent<race::CompleteDetail>()->timesLabels.emplace_back();
       },
       "CompleteDetail: CompleteDetail.timesLabels is not set"},
      {"a button calling an operation its target does not have",
       [](World& world) {
         auto* detail = world.FindByName("CompleteDetail")->GetComponent<race::CompleteDetail>();
         // The misspelt operation name is deliberate: it is the fault under test.
         CaptionedButton(world, "NextLevelButton", nullptr, *detail, "OnNextClik", "NEXT", kBottom, {0.0f, 0.0f},
                         {100.0f, 40.0f});
       },
       "NextLevelButton: Button.onClick calls OnNextClik, which CompleteDetail on 'CompleteDetail' does not "
       "have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.world().Clear();
    SceneManager scenes;
    // A fresh scene manager drops the registration of "Complete" made by the case before.
    engine_.scenes() = scenes;
    engine_.scenes().Register("Complete", [&c](World& world) {
      BuildCompleteScene(world);
      // Spoiled only after the full build, so the one fault is the only difference from the real
      // screen.
      c.spoil(world);
    });
    log_.Clear();
    engine_.LoadSceneNow("Complete");
    // Two seconds of frames, long enough for an error repeated at each frame to push the count
    // below past one.
    for (int frame = 0; frame < 120; ++frame) {
      engine_.Frame(1.0 / 60.0);
    }
    // Counts errors of whatever text; the next check then shows that this single one names the
    // fault.
    EXPECT_EQ(log_.Count(LogLevel::Error), 1);
    EXPECT_EQ(ErrorsContaining(std::string("Building scene 'Complete' failed: ") + c.fault), 1);
    // Inactive objects are searched too, so a leftover that was merely switched off would be
    // found.
    EXPECT_EQ(engine_.world().FindByNameIncludingInactive("CompleteDetail"), nullptr);
  }
}

}  // namespace
}  // namespace rv::content
