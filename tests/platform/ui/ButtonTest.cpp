/*
 * Tests what makes a Button take a press and what happens to its handlers when it does. Click is
 * called directly, without pointer input: it reports whether the press was accepted and runs the
 * onClick listeners, which are plain functions or operations looked up by name on a component. The
 * cases cover the conditions up the object tree, listeners that change the list, throw or destroy
 * the button in the middle of a click, and copying a button with its listeners.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;

/// A screen component with public operations for buttons to call.
class Counter : public Component {
  RV_COMPONENT(Counter)

 public:
  // Gives names to the methods that listeners and CallOperation can reach; a name added here is
  // what a button passes to AddListener.
  static void DescribeOperations(Ops<Counter>& ops) {
    ops.Add("Bump", &Counter::Bump);
    ops.Add("Add", &Counter::Add);
    // One routine behind a row of names, each with its own number.
    for (int n = 1; n <= 3; ++n) {
      // The number is bound when the entry is added, so Add1Times, Add2Times and Add3Times add 10,
      // 20 and 30 and take no argument from the caller.
      ops.Add("Add" + std::to_string(n) + "Times", &Counter::Add, n * 10);
    }
  }
  void Bump() { ++count; }
  void Add(int amount) { count += amount; }

  int count = 0;
};

// Canvas > Panel > Ok, the button; each case breaks (or keeps) one condition for taking a press.
struct ClickCase {
  const char* name;
  std::function<void(GameObject& canvas, GameObject& panel, GameObject& ok, Button& button)> setUp;
  bool takesClick;
};

// GoogleTest finds this by argument lookup and prints the case name in messages; without it a
// failing case would show up as raw bytes.
void PrintTo(const ClickCase& c, std::ostream* os) {
  *os << c.name;
}

class ButtonClickTest : public UiTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClickTest, TakesTheClickOnlyWhenEveryConditionHolds) {
  GameObject* canvas = Make("Canvas");
  GameObject* panel = Make("Panel", canvas);
  GameObject* ok = Make("Ok", panel);
  auto* button = ok->AddComponent<Button>();
  int runs = 0;
  button->onClick.AddListener([&] { ++runs; });

  // Runs after the button and its listener are complete, so a case changes just one aspect of a
  // working button.
  GetParam().setUp(*canvas, *panel, *ok, *button);

  // The query and the action must agree, and a refused click must not reach the listener.
  EXPECT_EQ(button->IsClickable(), GetParam().takesClick);
  EXPECT_EQ(button->Click(), GetParam().takesClick);
  EXPECT_EQ(runs, GetParam().takesClick ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, ButtonClickTest,
    ::testing::Values(
        ClickCase{"Plain", [](GameObject&, GameObject&, GameObject&, Button&) {}, true},
        ClickCase{"NotInteractable",
                  [](GameObject&, GameObject&, GameObject&, Button& b) { b.interactable = false; }, false},
        ClickCase{"ObjectInactive",
                  [](GameObject&, GameObject&, GameObject& ok, Button&) { ok.SetActive(false); }, false},
        ClickCase{"ParentInactive",
                  [](GameObject&, GameObject& panel, GameObject&, Button&) { panel.SetActive(false); },
                  false},
        ClickCase{"ComponentDisabled",
                  [](GameObject&, GameObject&, GameObject&, Button& b) { b.SetEnabled(false); }, false},
        ClickCase{"ParentGroupLocked",
                  [](GameObject&, GameObject& panel, GameObject&, Button&) {
                    panel.AddComponent<CanvasGroup>()->interactable = false;
                  },
                  false},
        ClickCase{"GrandparentGroupLockedUnderAnOpenOne",
                  [](GameObject& canvas, GameObject& panel, GameObject&, Button&) {
                    // The nearer group is open and the outer one locked: an open group does not
                    // lift a lock that sits above it.
                    canvas.AddComponent<CanvasGroup>()->interactable = false;
                    panel.AddComponent<CanvasGroup>();
                  },
                  false},
        ClickCase{"OwnGroupLocked",
                  [](GameObject&, GameObject&, GameObject& ok, Button&) {
                    ok.AddComponent<CanvasGroup>()->interactable = false;
                  },
                  false},
        ClickCase{"LockedGroupSwitchedOff",
                  [](GameObject&, GameObject& panel, GameObject&, Button&) {
                    auto* group = panel.AddComponent<CanvasGroup>();
                    group->interactable = false;
                    // A disabled group is left out of the check, so its lock has no effect.
                    group->SetEnabled(false);
                  },
                  true},
        ClickCase{"GroupFadedOutButInteractable",
                  [](GameObject&, GameObject& panel, GameObject&, Button&) {
                    auto* group = panel.AddComponent<CanvasGroup>();
                    // Click looks at interactable only. Alpha and blocksRaycasts decide what is
                    // seen and what a pointer hits, not whether a press is accepted.
                    group->SetAlpha(0.0f);
                    group->blocksRaycasts = false;
                  },
                  true},
        ClickCase{"ObjectDestroyedThisFrame",
                  [](GameObject&, GameObject&, GameObject& ok, Button&) { Destroy(&ok); }, false}),
    [](const ::testing::TestParamInfo<ClickCase>& p) { return std::string(p.param.name); });

TEST_F(UiTest, ClickRunsHandlersInOrderAndChangesDuringAClickApplyFromTheNext) {
  auto* button = Make("OnPlayGame")->AddComponent<Button>();
  std::vector<std::string> calls;
  // Captured by reference and filled in below, before the first click, so the first handler can
  // remove a listener that is added after it.
  SubscriptionId second = 0;
  button->onClick.AddListener([&] {
    calls.push_back("first");
    // The removal already counts in the running click, so "second" never runs, while the listener
    // added on the next line has to wait for the following click.
    button->onClick.RemoveListener(second);
    button->onClick.AddListener([&] { calls.push_back("added"); });
  });
  second = button->onClick.AddListener([&] { calls.push_back("second"); });
  button->onClick.AddListener([&] { calls.push_back("third"); });

  ASSERT_TRUE(button->Click());
  EXPECT_THAT(calls, ElementsAre("first", "third"));
  calls.clear();
  // The first handler adds another copy of "added" on every click, as a careless screen would.
  ASSERT_TRUE(button->Click());
  EXPECT_THAT(calls, ElementsAre("first", "third", "added"));
  // First, third and two copies of "added". The second copy was added during the click just made,
  // so it is counted here but has not run yet.
  EXPECT_EQ(button->onClick.Count(), 4u);

  button->onClick.RemoveAllListeners();
  calls.clear();
  EXPECT_TRUE(button->Click()) << "a button without handlers still takes the press";
  EXPECT_TRUE(calls.empty());
}

TEST_F(UiTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
  LogCapture log;
  auto* button = Make("OnMusicOff")->AddComponent<Button>();
  std::vector<std::string> calls;
  button->onClick.AddListener([&] { calls.push_back("sound"); });
  button->onClick.AddListener([]() { throw std::runtime_error("no panel"); });
  button->onClick.AddListener([&] { calls.push_back("screen"); });

  EXPECT_TRUE(button->Click());
  EXPECT_THAT(calls, ElementsAre("sound", "screen"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "onClick of Button on 'OnMusicOff' failed: no panel"));
  // The throwing listener stays in the list, and a later click must get past it in the same way.
  calls.clear();
  button->Click();
  EXPECT_THAT(calls, ElementsAre("sound", "screen"));
}

TEST_F(UiTest, OperationHandlersReachTheirTargetAndNoticeWhenItIsGone) {
  LogCapture log;
  auto* button = Make("Level3OnClick")->AddComponent<Button>();
  GameObject* manager = Make("PreferenceManager");
  auto* counter = manager->AddComponent<Counter>();
  button->onClick.AddListener(*counter, "Bump");
  button->onClick.AddListener(*counter, "Add", 5);

  // Bump adds 1 and Add brings its stored 5, which makes 6.
  ASSERT_TRUE(button->Click());
  EXPECT_EQ(counter->count, 6);

  // Destruction takes effect within the frame, so counter must not be used after it. The button is
  // still there and takes the press, but each of its two listeners finds its target gone and logs
  // an error of its own.
  Destroy(manager);
  engine.Frame(1.0 / 60.0);
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(
      log.Contains(LogLevel::Error,
                   "Button click: the target of 'Bump' (Counter on 'PreferenceManager') has been destroyed"));
}

TEST_F(UiTest, AnOperationWithABoundNumberRunsWithItsOwnNumberAndTakesNoArgument) {
  LogCapture log;
  auto* counter = Make("PreferenceManager")->AddComponent<Counter>();
  auto* button = Make("Add2Times")->AddComponent<Button>();
  button->onClick.AddListener(*counter, "Add2Times");
  ASSERT_TRUE(button->Click());
  EXPECT_EQ(counter->count, 20);
  // Called directly the operations keep their numbers as well: 20 + 30 + 10 = 60.
  EXPECT_TRUE(counter->CallOperation("Add3Times"));
  EXPECT_TRUE(counter->CallOperation("Add1Times"));
  EXPECT_EQ(counter->count, 60);
  // The number is the operation's own: an argument from a script or a button is refused.
  EXPECT_FALSE(counter->CallOperation("Add1Times", 5));
  EXPECT_EQ(counter->count, 60);
  // The table lists the operation as taking no argument, which matches the refused call above.
  const OperationInfo* op = OperationTableFor<Counter>().Find("Add2Times");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->arg, OpArgKind::None);
}

TEST_F(UiTest, AHandlerThatDestroysTheButtonAtOnceEndsTheClickSafely) {
  // The scene is replaced from inside the click (a load done at once, as session scripts do); the
  // handlers after it must not run on the freed button.
  int later = 0;
  engine.scenes().Register("Menu", [&](World& world) {
    auto* button = world.CreateObject("OnPlayGame")->AddComponent<Button>();
    // Loading at once frees the world that holds this button while its Click is still on the
    // stack. The click must therefore end without touching the button or its remaining listeners.
    button->onClick.AddListener([&] { engine.LoadSceneNow("Menu"); });
    button->onClick.AddListener([&] { ++later; });
  });
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  GameObject* first = engine.world().FindByName("OnPlayGame");
  ASSERT_NE(first, nullptr);

  // The press was taken, so the result is true even though the button is gone. After this line
  // first dangles, which is why the new button is looked up by name.
  EXPECT_TRUE(first->GetComponent<Button>()->Click());
  EXPECT_EQ(later, 0);
  EXPECT_NE(engine.world().FindByName("OnPlayGame"), nullptr) << "the new scene's button is there";
}

TEST_F(UiTest, AnInstantiatedButtonKeepsItsHandlers) {
  GameObject* original = Make("BuyCars[0]");
  auto* button = original->AddComponent<Button>();
  int runs = 0;
  button->onClick.AddListener([&] { ++runs; });
  button->interactable = false;

  // The copy takes over the fields as they are now, so it starts out not interactable, and it
  // brings the listener along.
  GameObject* copy = Instantiate(*original);
  auto* copied = copy->GetComponent<Button>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->Click());
  copied->interactable = true;
  EXPECT_TRUE(copied->Click());
  // The copied listener refers to the same counter as the original one; only the accepted click on
  // the copy raised it.
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace rv::test
