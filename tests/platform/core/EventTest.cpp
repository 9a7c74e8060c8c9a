#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace rv {
namespace {

using ::testing::ElementsAre;

TEST(Event, SubscribersAreToldInSubscriptionOrderAndWithdrawnOnesAreNot) {
  Event<int> lapCompleted;
  std::vector<std::string> told;
  SubscriptionId board =
      lapCompleted.Subscribe([&](int lap) { told.push_back("board " + std::to_string(lap)); });
  lapCompleted.Subscribe([&](int lap) { told.push_back("clock " + std::to_string(lap)); });
  SubscriptionId sound =
      lapCompleted.Subscribe([&](int lap) { told.push_back("sound " + std::to_string(lap)); });
  lapCompleted.Invoke(1);
  EXPECT_THAT(told, ElementsAre("board 1", "clock 1", "sound 1"));

  told.clear();
  lapCompleted.Withdraw(board);
  lapCompleted.Withdraw(board);  // twice is harmless
  lapCompleted.Withdraw(999);    // so is an id never given
  EXPECT_EQ(lapCompleted.Count(), 2u);
  lapCompleted.Invoke(2);
  EXPECT_THAT(told, ElementsAre("clock 2", "sound 2"));

  told.clear();
  lapCompleted.Withdraw(sound);
  lapCompleted.Subscribe([&](int lap) { told.push_back("late " + std::to_string(lap)); });
  lapCompleted.Invoke(3);
  EXPECT_THAT(told, ElementsAre("clock 3", "late 3"));
}

TEST(Event, ChangingTheSubscribersWhileTellingIsSafe) {
  Event<> render;
  std::vector<std::string> told;
  SubscriptionId self = 0;
  SubscriptionId later = 0;
  SubscriptionId earlier = render.Subscribe([&] { told.push_back("earlier"); });
  self = render.Subscribe([&] {
    told.push_back("self");
    render.Withdraw(self);
    render.Withdraw(later);
    render.Withdraw(earlier);
    // Enough new subscribers to move the list in memory while it is being walked.
    for (int i = 0; i < 32; ++i) {
      render.Subscribe([&told] { told.push_back("added"); });
    }
  });
  later = render.Subscribe([&] { told.push_back("later"); });
  SubscriptionId nested = render.Subscribe([&] {
    told.push_back("nested");
    render.Withdraw(nested);
    render.Invoke();  // telling again from inside a telling
  });
  render.Invoke();
  // "nested" is told once; its inner telling reaches the ones added during the outer telling.
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told[0], "earlier");
  EXPECT_EQ(told[1], "self");
  EXPECT_EQ(told[2], "nested");
  EXPECT_EQ(std::count(told.begin(), told.end(), "added"), 32);
  EXPECT_EQ(std::count(told.begin(), told.end(), "later"), 0);
  EXPECT_EQ(told.size(), 3u + 32u);

  told.clear();
  EXPECT_EQ(render.Count(), 32u);
  render.Invoke();
  EXPECT_EQ(told, std::vector<std::string>(32, "added"));

  Event<> cleared;
  int afterClear = 0;
  cleared.Subscribe([&] { cleared.Clear(); });
  cleared.Subscribe([&] { ++afterClear; });
  cleared.Invoke();
  cleared.Invoke();
  EXPECT_EQ(afterClear, 0);
  EXPECT_EQ(cleared.Count(), 0u);
}

TEST(Event, AHandlerThatThrowsLeavesTheEventWorking) {
  Event<> finished;
  std::vector<std::string> told;
  SubscriptionId first = finished.Subscribe([&] { told.push_back("first"); });
  finished.Subscribe([] { throw std::runtime_error("broken handler"); });
  EXPECT_THROW(finished.Invoke(), std::runtime_error);
  // Withdrawn after the throw: if the event still thought it was being told, the entry would linger.
  finished.Withdraw(first);
  EXPECT_EQ(finished.Count(), 1u);
  told.clear();
  EXPECT_THROW(finished.Invoke(), std::runtime_error);
  EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace rv
