// Daily rewards: seeding, the day check, the seven-day cycle, claims and the earned panel.
#include <gtest/gtest.h>

#include <limits>

#include "MainMenuFixture.h"

namespace rv::menus::test {
namespace {

// Drives the daily reward through the real menu scene: a test puts values in the store, opens the
// menu, then compares the shown objects and the stored keys. LitGlows and ShownTicks are compared
// as bit masks with bit 0 for day one, so 0b111 means the first three days.
class DailyTest : public MenuTest {
 protected:
  /// Opens the menu and waits for the calendar to open itself if a reward is due.
  void Visit() {
    // The extra tenth of a second carries the visit past the one-second delay before the calendar
    // opens.
    OpenMenu();
    Seconds(1.1);
  }
  /// The last claim was `secondsAgo` before now.
  void LastClaimed(std::int64_t secondsAgo) {
    // Marks the store as seeded, so opening the menu does not replace the claim time set below
    // with the first-start date.
    progress::kBonusSeeded.Set(1);
    // The time is stored as text in the game's own format. A negative secondsAgo gives a claim in
    // the future, which the test with the clock set back relies on.
    progress::kDailyBonus.Set(DailyRewards::FormatClaimTime(Shifted(Now(), -secondsAgo)));
  }
  // Needs a full Visit before it: right after OpenMenu the calendar is still closed and the last
  // check would fail.
  void ExpectDue(const char* status) {
    EXPECT_EQ(menu.bonusStatus->text, status);
    EXPECT_TRUE(menu.claim->gameObject().ActiveSelf());
    EXPECT_TRUE(menu.calendar->ActiveSelf()) << "the calendar opens a second after the check";
  }
  void ExpectNotDue() {
    EXPECT_EQ(menu.bonusStatus->text, "COME BACK TOMMOROW FOR REWARD");
    EXPECT_FALSE(menu.claim->gameObject().ActiveSelf());
    EXPECT_FALSE(menu.calendar->ActiveSelf());
  }
};

// Covers the turns of the twelve-hour clock: hour 0 is written as 12 AM, hour 12 as 12 PM and hour
// 23 as 11 PM. Month, day and hour carry no leading zero, while minutes and seconds have two
// digits. Each text is also read back to the same value.
TEST(ClaimTimeTest, WritesAndReadsTheFixedForm) {
  struct Case {
    LocalDateTime when;
    const char* text;
  };
  const Case cases[] = {
      {{2023, 3, 14, 15, 50, 0}, "3/14/2023 3:50:00 PM"},
      {{2024, 1, 5, 0, 7, 9}, "1/5/2024 12:07:09 AM"},
      {{2024, 12, 31, 12, 0, 0}, "12/31/2024 12:00:00 PM"},
      {{2024, 2, 29, 11, 59, 59}, "2/29/2024 11:59:59 AM"},
      {{2026, 10, 1, 23, 5, 30}, "10/1/2026 11:05:30 PM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DailyRewards::FormatClaimTime(c.when), c.text);
    const auto read = DailyRewards::ParseClaimTime(c.text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, c.when);
  }
}

// The reader accepts no near misses: leading zeros, a 24-hour time, lower-case pm, missing
// seconds, a two-digit year, impossible dates and extra spaces are all refused. Loosening it would
// change which saved values count as unreadable and so make a reward due.
TEST(ClaimTimeTest, RefusesAnythingElse) {
  for (const char* text :
       {"", "yesterday", "2023-03-14T15:50:00", "03/14/2023 3:50:00 PM", "3/14/2023 03:50:00 PM",
        "3/14/2023 15:50:00", "3/14/2023 13:50:00 PM", "3/14/2023 0:50:00 AM", "3/14/2023 3:50:00 pm",
        "3/14/2023 3:50 PM", "3/14/23 3:50:00 PM", "2/30/2023 3:50:00 PM", "13/1/2023 3:50:00 PM",
        "3/14/2023 3:60:00 PM", "3/14/2023 3:50:00 PM ", "3/14/2023  3:50:00 PM", "14.3.2023 15:50:00"}) {
    EXPECT_FALSE(DailyRewards::ParseClaimTime(text).has_value()) << text;
  }
}

TEST_F(DailyTest, FirstStartOnAnEmptyStoreSeedsThePastAndOffersDayOne) {
  OpenMenu();
  // The seeded date lies far enough back that the first reward is due at once.
  EXPECT_EQ(progress::kDailyBonus.Get(), "3/14/2023 3:50:00 PM");
  EXPECT_EQ(progress::kBonusSeeded.Get(), 1);
  // The day, the tick count and the coins stay unwritten until the first claim; reading them
  // before that gives day one, no ticks and 0 coins.
  EXPECT_FALSE(progress::kBonusDay.Exists());
  EXPECT_FALSE(progress::kBonusTaken.Exists());
  EXPECT_FALSE(progress::kCoins.Exists());
  EXPECT_EQ(menu.coinText->text, "0");
  EXPECT_TRUE(menu.musicOff->ActiveSelf());
  EXPECT_EQ(menu.bonusStatus->text, "CLAIM REWARD NOW !!! ");
  EXPECT_TRUE(menu.claim->gameObject().ActiveSelf());
  EXPECT_FALSE(menu.calendar->ActiveSelf()) << "not before a second has passed";
  EXPECT_EQ(LitGlows(), 0b1);
  // 0.9 s and then 0.2 s more put the two checks on either side of the one-second mark.
  Seconds(0.9);
  EXPECT_FALSE(menu.calendar->ActiveSelf());
  Seconds(0.2);
  EXPECT_TRUE(menu.calendar->ActiveSelf());
  EXPECT_EQ(ShownTicks(), 0);

  // Taken before the click, since the claim stores the time at which it happens.
  const LocalDateTime claimedAt = Now();
  ASSERT_TRUE(menu.claim->Click());
  EXPECT_EQ(progress::kCoins.Get(), 100);
  EXPECT_EQ(menu.coinText->text, "100");
  EXPECT_EQ(menu.rewardTitle->text, "YOU HAVE EARNED");
  EXPECT_EQ(menu.rewardText->text, "100 COINS");
  EXPECT_EQ(menu.rewardImg->sprite, kGold);
  EXPECT_TRUE(menu.earned->ActiveSelf());
  EXPECT_FALSE(menu.claim->gameObject().ActiveSelf());
  EXPECT_EQ(menu.bonusStatus->text, "COME BACK TOMMOROW FOR REWARD");
  EXPECT_EQ(LitGlows(), 0b1) << "the glow stays on the day just claimed";
  EXPECT_EQ(progress::kDailyBonus.Get(), DailyRewards::FormatClaimTime(claimedAt));
  // Days are stored from 0, so 1 means that day two is next.
  EXPECT_EQ(progress::kBonusDay.Get(), 1);
  EXPECT_EQ(progress::kBonusTaken.Get(), 1);
  // The ticks follow the stored count on the next frame, not within the click.
  Frames(1);
  EXPECT_EQ(ShownTicks(), 0b1);
}

TEST_F(DailyTest, ASeededStoreIsNotSeededAgain) {
  LastClaimed(3600);
  const std::string claimed = progress::kDailyBonus.Get();
  Visit();
  EXPECT_EQ(progress::kDailyBonus.Get(), claimed);
  ExpectNotDue();
}

TEST_F(DailyTest, SevenDaysPayOneToSevenHundredThenTheCycleStartsOver) {
  int coins = 0;
  // Eight claims: the first seven pay 100 to 700, and the eighth wraps to day one, as 7 % 7 is 0,
  // and pays 100 again.
  for (int day = 0; day < 8; ++day) {
    SCOPED_TRACE(day);
    const int expectedDay = day % 7;
    Visit();
    // The status depends on how long ago the last claim was. The seeded date is long past and
    // gives the text with exclamation marks; a claim one day old gives the plain one.
    ExpectDue(day == 0 ? "CLAIM REWARD NOW !!! " : "CLAIM REWARD NOW");
    EXPECT_EQ(LitGlows(), 1 << expectedDay);
    // On the fourth visit expectedDay is 3, so the glow mask is 0b1000 and the tick mask 0b111.
    EXPECT_EQ(ShownTicks(), (1 << expectedDay) - 1) << "the days already taken in this cycle";
    ASSERT_TRUE(menu.claim->Click());
    coins += 100 * (expectedDay + 1);
    EXPECT_EQ(progress::kCoins.Get(), coins);
    EXPECT_EQ(menu.rewardText->text, std::to_string(100 * (expectedDay + 1)) + " COINS");
    const int next = expectedDay == 6 ? 0 : expectedDay + 1;
    EXPECT_EQ(progress::kBonusDay.Get(), next);
    EXPECT_EQ(progress::kBonusTaken.Get(), next);
    // A whole day on top of the seconds the visit took, so the next visit falls after the due
    // time.
    engine.clock().Advance(static_cast<double>(kDay));
  }
  EXPECT_EQ(coins, 2800 + 100);
}

// The seventh claim sets the stored count back to 0, and the following frame clears all ticks, the
// one for day seven included.
TEST_F(DailyTest, ClosingTheCycleHidesEveryTick) {
  progress::kBonusDay.Set(6);
  progress::kBonusTaken.Set(6);
  LastClaimed(kDay + 60);
  Visit();
  EXPECT_EQ(ShownTicks(), 0b0111111);
  ASSERT_TRUE(menu.claim->Click());
  EXPECT_EQ(menu.rewardText->text, "700 COINS");
  Frames(1);
  EXPECT_EQ(ShownTicks(), 0);
}

TEST_F(DailyTest, ARewardFallsDueAFullDayAfterTheClaim) {
  Visit();
  ASSERT_TRUE(menu.claim->Click());
  // The visit and the extra second below take about 2.1 s, so the first check comes about a minute
  // short of a full day. Adding 60 s then puts the next visit about 0.1 s past it.
  engine.clock().Advance(static_cast<double>(kDay - 60 - 2));  // the visit's frames add about a second
  Visit();
  Seconds(1);
  ExpectNotDue();
  engine.clock().Advance(60.0);
  Visit();
  ExpectDue("CLAIM REWARD NOW");
}

TEST_F(DailyTest, AClockSetBehindTheLastClaimOffersNothing) {
  // One claim lies a minute ahead of the clock, the other more than three days. The second would
  // count as a long absence if the difference were taken without its sign.
  for (const std::int64_t behind : {std::int64_t{60}, 3 * kDay + 1}) {
    SCOPED_TRACE(behind);
    LastClaimed(-behind);
    Visit();
    ExpectNotDue();
  }
}

// Missing days does not restart the cycle: stored day 3 is the fourth day and pays 400, so 20
// coins become 420. The extra hour keeps the age clear of the three-day boundary.
TEST_F(DailyTest, ThreeDaysAwayPaysTheNextDayOfTheSameCycle) {
  progress::kBonusDay.Set(3);
  progress::kBonusTaken.Set(3);
  progress::kCoins.Set(20);
  LastClaimed(3 * kDay + 3600);
  Visit();
  ExpectDue("CLAIM REWARD NOW !!! ");
  EXPECT_EQ(LitGlows(), 0b1000);
  EXPECT_EQ(ShownTicks(), 0b111);
  ASSERT_TRUE(menu.claim->Click());
  EXPECT_EQ(progress::kCoins.Get(), 420);
  EXPECT_EQ(progress::kBonusDay.Get(), 4);
  EXPECT_EQ(progress::kBonusTaken.Get(), 4);
}

TEST_F(DailyTest, AnUnreadableClaimTimeMakesTheRewardDueAndTheClaimMendsIt) {
  for (const char* saved :
       {"", "garbage", "2023-03-14T15:50:00", "2/30/2023 3:50:00 PM", "3/14/2023 15:50:00"}) {
    SCOPED_TRACE(saved);
    progress::kBonusSeeded.Set(1);
    progress::kDailyBonus.Set(saved);
    LogCapture log;
    Visit();
    ExpectDue("CLAIM REWARD NOW !!! ");
    // A second check of the same saved text must not log again, or a damaged store would repeat
    // the warning.
    ASSERT_TRUE(menu.rewards->CallOperation("DayCheck"));  // checked again: still one warning
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    ASSERT_TRUE(menu.claim->Click());
    // The claim overwrites the unreadable text with a valid time, so the next visit finds nothing
    // due and logs nothing more.
    EXPECT_EQ(progress::kDailyBonus.Get(), DailyRewards::FormatClaimTime(Now()));
    EXPECT_TRUE(DailyRewards::ParseClaimTime(progress::kDailyBonus.Get()).has_value());
    Visit();
    ExpectNotDue();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  }
}

// The amount comes from the glow that is active in the scene, not from the stored day. With the
// calendar closed there is none, so the coins and panel texts stay as they were while the claim
// time and both counters still move on.
TEST_F(DailyTest, AClaimWithNoGlowShownPaysNothingButStillAdvances) {
  LastClaimed(2 * kDay);
  progress::kCoins.Set(55);
  OpenMenu();
  menu.calendar->SetActive(false);  // glows sit on the calendar; closed, none is active in the scene
  const LocalDateTime claimedAt = Now();
  menu.rewards->ClaimButton();
  EXPECT_EQ(progress::kCoins.Get(), 55);
  EXPECT_EQ(menu.rewardText->text, "amount");
  EXPECT_EQ(menu.rewardTitle->text, "title");
  EXPECT_EQ(menu.rewardImg->sprite, "");
  EXPECT_EQ(progress::kDailyBonus.Get(), DailyRewards::FormatClaimTime(claimedAt));
  EXPECT_EQ(progress::kBonusDay.Get(), 1);
  EXPECT_EQ(progress::kBonusTaken.Get(), 1);
}

TEST_F(DailyTest, ADayOutsideTheCycleReadsAsDayOneAndATickCountOutsideItLeavesTheTicks) {
  progress::kBonusDay.Set(9);
  progress::kBonusTaken.Set(-2);
  LastClaimed(3600);
  LogCapture log;
  OpenMenu();
  // Switched on by hand, so that any write by the script would show. A count of -2 leaves all
  // seven on.
  for (GameObject* tick : menu.checkmarks) {
    tick->SetActive(true);
  }
  Frames(2);
  EXPECT_EQ(LitGlows(), 0b1);
  // Two frames have passed with the bad day in the store, yet it is warned about once.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(ShownTicks(), 0b1111111);
  progress::kBonusTaken.Set(3);
  // With a count of 3 the script handles the first three entries; the sixth is off and stays off,
  // giving 0b1011111.
  menu.checkmarks[5]->SetActive(false);
  Frames(1);
  EXPECT_EQ(ShownTicks(), 0b1011111) << "entries past the count are left as they are";
}

// Values near the ends of the int range, as a damaged or edited store may hold them: every addition
// stops at the range instead of wrapping (the sanitizer build reports any signed overflow).
TEST_F(DailyTest, ClaimsOnCountersAtTheEndsOfTheIntRangeStopThere) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* name;
    int coins, day, taken;
    int paid;  // the amount shown
    int coinsAfter, dayAfter, takenAfter;
    int warnings;
  };
  const Case cases[] = {
      {"coins INT_MAX - 50 plus 100", kMax - 50, 0, 0, 100, kMax, 1, 1, 0},
      {"coins 2147483600 plus day 7", 2147483600, 6, 6, 700, kMax, 0, 0, 0},
      {"coins INT_MAX", kMax, 3, 3, 400, kMax, 4, 4, 0},
      {"coins below 0 read as 0", -500, 0, 0, 100, 100, 1, 1, 1},
      {"BonusDay 7 is day 1", 20, 7, 7, 100, 120, 1, 8, 1},
      {"BonusDay INT_MAX is day 1", 20, kMax, 0, 100, 120, 1, 1, 1},
      {"BonusDay below 0 is day 1", 20, -3, 0, 100, 120, 1, 1, 1},
      {"bonustaken INT_MAX", 20, 2, kMax, 300, 320, 3, kMax, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress::kCoins.Set(c.coins);
    progress::kBonusDay.Set(c.day);
    progress::kBonusTaken.Set(c.taken);
    LastClaimed(2 * kDay);
    LogCapture log;
    // A full Visit, because the calendar must be open for its glow to pay.
    Visit();
    ASSERT_TRUE(menu.claim->Click());
    EXPECT_EQ(menu.rewardText->text, std::to_string(c.paid) + " COINS");
    EXPECT_EQ(progress::kCoins.Get(), c.coinsAfter);
    EXPECT_EQ(menu.coinText->text, std::to_string(c.coinsAfter));
    EXPECT_EQ(progress::kBonusDay.Get(), c.dayAfter);
    EXPECT_EQ(progress::kBonusTaken.Get(), c.takenAfter);
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings) << "one warning for each value that cannot be used";
  }
}

// Marked as seeded but with no claim time, the day check has nothing to compare. The scene's own
// status text and button state remain and the calendar does not open; the glow still shows stored
// day 2, the third.
TEST_F(DailyTest, WithoutAClaimTimeTheStatusIsLeftButTheGlowFollowsTheDay) {
  progress::kBonusSeeded.Set(1);
  progress::kBonusDay.Set(2);
  Visit();
  EXPECT_EQ(menu.bonusStatus->text, "status");
  EXPECT_TRUE(menu.claim->gameObject().ActiveSelf());
  EXPECT_FALSE(menu.calendar->ActiveSelf());
  EXPECT_EQ(LitGlows(), 0b100);
}

TEST_F(DailyTest, AMiswiredCalendarWritesNothingUntilItIsWhole) {
  ASSERT_TRUE(LoadScene("Menu"));
  Frames(1);
  // Six glows for seven days. The script must refuse the incomplete wiring before it writes
  // anything, or the store would be marked as seeded by a menu that never worked.
  menu.rewards->glow.pop_back();
  {
    LogCapture log;
    Frames(1);
    EXPECT_GT(log.Count(LogLevel::Error), 0);
  }
  EXPECT_FALSE(progress::kBonusSeeded.Exists());
  // Put back at the end, where it was, since the position in the list is the day. One more frame
  // completes the start that was refused before.
  menu.rewards->glow.emplace_back(menu.glow[6]);
  Frames(1);
  EXPECT_EQ(progress::kBonusSeeded.Get(), 1);
  EXPECT_EQ(menu.bonusStatus->text, "CLAIM REWARD NOW !!! ");
}

TEST_F(DailyTest, EarnedPanelButtons) {
  Visit();
  ASSERT_TRUE(menu.claim->Click());
  ASSERT_TRUE(menu.earned->ActiveSelf());
  // Setoff closes the calendar alone, while Hide closes both panels; the calendar is reopened in
  // between so that Hide has something to close.
  menu.rewardPanel->Setoff();
  EXPECT_FALSE(menu.calendar->ActiveSelf());
  EXPECT_TRUE(menu.earned->ActiveSelf());
  menu.calendar->SetActive(true);
  menu.rewardPanel->Hide();
  EXPECT_FALSE(menu.calendar->ActiveSelf());
  EXPECT_FALSE(menu.earned->ActiveSelf());
  menu.rewardPanel->Show();
  EXPECT_TRUE(menu.earned->ActiveSelf());
}

}  // namespace
}  // namespace rv::menus::test
