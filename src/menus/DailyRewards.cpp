/*
 * Runs a seven-day reward cycle out of the progress store, which holds the last claim time as
 * text, the day of the cycle and the number of days ticked off. Start seeds the claim time once
 * and runs DayCheck, which compares that time with the engine's clock, sets the status text and
 * claim button and lights the glow of the current day. ClaimButton pays for the glowing day, saves
 * the new claim time, runs DayCheck again and moves the cycle on. Update redraws the checkmarks
 * from the store, so a claim changes them only by changing the stored count.
 */
#include "menus/DailyRewards.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "menus/MainMenu.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Require.h"
#include "progress/ProgressKeys.h"

namespace rv::menus {
namespace {

// Day indexes run from 0 to kDays - 1 both here and in the store; the build stops if the two cycle
// lengths part.
static_assert(DailyRewards::kDays == progress::kLastBonusDay + 1);

LocalDateTime Now() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) {
    throw std::runtime_error("DailyRewards runs outside an engine and has no calendar");
  }
  return engine->clock().Now();
}

/// Reads a number of `minDigits` to `maxDigits` digits at `pos`; with `noLeadingZero` a number of more
/// than one digit may not start with 0 (the saved form writes month, day and hour without padding).
bool ReadNumber(std::string_view text, std::size_t& pos, std::size_t minDigits, std::size_t maxDigits,
                bool noLeadingZero, int& value) {
  // Both pos and value are left alone until the number has passed every check, so a failed read
  // moves nothing. The digit limit also keeps result small: the longest field asked for has 4
  // digits.
  std::size_t digits = 0;
  int result = 0;
  while (pos + digits < text.size() && digits < maxDigits && text[pos + digits] >= '0' &&
         text[pos + digits] <= '9') {
    result = result * 10 + (text[pos + digits] - '0');
    ++digits;
  }
  if (digits < minDigits) {
    return false;
  }
  // More digits than allowed would otherwise be read as the next field.
  if (pos + digits < text.size() && text[pos + digits] >= '0' && text[pos + digits] <= '9') {
    return false;
  }
  // With noLeadingZero "3" passes and "03" fails. A lone "0" passes too and is left to the
  // caller's range or calendar check.
  if (noLeadingZero && digits > 1 && text[pos] == '0') {
    return false;
  }
  pos += digits;
  value = result;
  return true;
}

// substr throws when pos lies beyond the end of the text. That cannot happen here, as pos moves
// only over characters that have already matched.
bool ReadLiteral(std::string_view text, std::size_t& pos, std::string_view literal) {
  if (text.substr(pos, literal.size()) != literal) {
    return false;
  }
  pos += literal.size();
  return true;
}

/// Entry i of a list of seven, or an error naming the list.
GameObject& Entry(const std::vector<Ref<GameObject>>& list, std::size_t i, const char* name) {
  GameObject* object = i < list.size() ? list[i].Get() : nullptr;
  if (object == nullptr) {
    throw std::runtime_error("DailyRewards has no " + std::string(name) + "[" + std::to_string(i) + "]");
  }
  return *object;
}

void RequireAll(const std::vector<Ref<GameObject>>& list, const char* name) {
  for (std::size_t i = 0; i < DailyRewards::kDays; ++i) {
    Entry(list, i, name);
  }
}

}  // namespace

std::string DailyRewards::FormatClaimTime(const LocalDateTime& when) {
  // Hours 0 and 12 both print as 12, and AM or PM tells them apart: 0 gives 12 AM, 13 gives 1 PM.
  // ParseClaimTime undoes this.
  const int hour12 = when.hour % 12 == 0 ? 12 : when.hour % 12;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d/%d/%04d %d:%02d:%02d %s", when.month, when.day, when.year, hour12,
                when.minute, when.second, when.hour < 12 ? "AM" : "PM");
  return buffer;
}

std::optional<LocalDateTime> DailyRewards::ParseClaimTime(std::string_view text) {
  LocalDateTime when;
  int hour12 = 0;
  std::size_t pos = 0;
  // The chain stops at the first piece that does not match, and each reader takes over at the pos
  // the one before it left.
  const bool read = ReadNumber(text, pos, 1, 2, true, when.month) && ReadLiteral(text, pos, "/") &&
                    ReadNumber(text, pos, 1, 2, true, when.day) && ReadLiteral(text, pos, "/") &&
                    ReadNumber(text, pos, 4, 4, false, when.year) && ReadLiteral(text, pos, " ") &&
                    ReadNumber(text, pos, 1, 2, true, hour12) && ReadLiteral(text, pos, ":") &&
                    ReadNumber(text, pos, 2, 2, false, when.minute) && ReadLiteral(text, pos, ":") &&
                    ReadNumber(text, pos, 2, 2, false, when.second) && ReadLiteral(text, pos, " ");
  if (!read || hour12 < 1 || hour12 > 12) {
    return std::nullopt;
  }
  // Everything left must be exactly the half-day mark, so trailing text makes the whole value
  // unreadable.
  const std::string_view half = text.substr(pos);
  if (half == "AM") {
    // The remainder turns 12 into 0 before the half is added: 12 AM is hour 0, 12 PM is hour 12
    // and 1 PM is hour 13.
    when.hour = hour12 % 12;
  } else if (half == "PM") {
    when.hour = hour12 % 12 + 12;
  } else {
    return std::nullopt;
  }
  // The ISO reader knows the calendar: it refuses 2/30, 13/1, 61 seconds and the like.
  return LocalDateTime::ParseIso(when.ToIso());
}

void DailyRewards::DescribeOperations(Ops<DailyRewards>& ops) {
  ops.Add("ClaimButton", &DailyRewards::ClaimButton);
  ops.Add("calloff", &DailyRewards::calloff);
  ops.Add("DayCheck", &DailyRewards::DayCheck);
}

void DailyRewards::DescribeRequired(Required<DailyRewards>& required) {
  required.Add("DailyRewardPanel", &DailyRewards::DailyRewardPanel);
  required.Add("claimButton", &DailyRewards::claimButton);
  required.Add("rewardPanel", &DailyRewards::rewardPanel);
  required.Add("rewardImg", &DailyRewards::rewardImg);
  required.Add("rewardText", &DailyRewards::rewardText);
  required.Add("bonusStatus", &DailyRewards::bonusStatus);
  required.Add("rewardTitle", &DailyRewards::rewardTitle);
}

void DailyRewards::Start() {
  // Checked before anything is written, so that a miswired calendar retried next frame starts clean.
  Require(claimButton, kTypeName, "claimButton");
  Require(bonusStatus, kTypeName, "bonusStatus");
  Require(DailyRewardPanel, kTypeName, "DailyRewardPanel");
  RequireAll(glow, "glow");
  // The flag makes the seeding happen once per store; without it each start would overwrite the
  // player's last claim time.
  if (progress::kBonusSeeded.Get() != 1) {
    progress::kDailyBonus.Set(kSeedClaimTime);
    progress::kBonusSeeded.Set(1);
  }
  StartRoutine("DayCheck");
}

Routine DailyRewards::DayCheck() {
  if (progress::kDailyBonus.Exists()) {
    const std::string saved = progress::kDailyBonus.Get();
    const std::optional<LocalDateTime> lastClaim = ParseClaimTime(saved);
    std::int64_t days = 0;
    if (lastClaim) {
      // Both times are local calendar readings, and part of a day is dropped: 23 hours give 0
      // days, 47 hours give 1 and 48 hours give 2.
      const std::chrono::seconds elapsed{Now().SecondsSinceEpoch() - lastClaim->SecondsSinceEpoch()};
      // Whole days, toward zero: a clock set back gives 0 or less.
      days = std::chrono::duration_cast<std::chrono::days>(elapsed).count();
    } else {
      // Nobody can tell how long ago that claim was; paying now is the kind reading, and the claim
      // writes a value that reads back.
      if (!warnedUnreadable_) {
        Log::Warning("DailyRewards cannot read the last claim time \"" + saved + "\"; the reward is due");
        warnedUnreadable_ = true;
      }
      // Any value above 1 picks the long-overdue text, and the amount paid does not depend on it.
      days = 2;
    }
    Text& status = Require(bonusStatus, kTypeName, "bonusStatus");
    GameObject& button = Require(claimButton, kTypeName, "claimButton");
    if (days >= 1) {
      status.text = days == 1 ? kDueText : kLongDueText;
      button.SetActive(true);
      Invoke("calloff", 1.0f);
    } else {
      status.text = kNotDueText;
      button.SetActive(false);
    }
  }
  const int day = progress::BonusDayOfCycle();
  // Exactly one glow is lit, the one whose index equals the day. ClaimButton reads this glow to
  // decide what to pay.
  if (day >= 0 && day < kDays) {
    RequireAll(glow, "glow");
    for (std::size_t i = 0; i < kDays; ++i) {
      Entry(glow, i, "glow").SetActive(static_cast<int>(i) == day);
    }
  }
  co_return;
}

void DailyRewards::calloff() {
  Require(DailyRewardPanel, kTypeName, "DailyRewardPanel").SetActive(true);
}

// Ticks are only switched on for a count of 1 to 7 and only switched off at 0, which works because
// the count grows by one per claim and drops to 0 when the cycle ends.
void DailyRewards::Update() {
  const int taken = progress::kBonusTaken.Get();
  if (taken == 0) {
    for (std::size_t i = 0; i < kDays; ++i) {
      Entry(checkmarks, i, "checkmarks").SetActive(false);
    }
  } else if (taken >= 1 && taken <= kDays) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(taken); ++i) {
      Entry(checkmarks, i, "checkmarks").SetActive(true);
    }
  }
}

void DailyRewards::ClaimButton() {
  // Everything the claim touches is looked up first: a half-made claim would pay without ticking the
  // day off, or tick it off without paying.
  RequireAll(glow, "glow");
  Image& image = Require(rewardImg, kTypeName, "rewardImg");
  Text& amountText = Require(rewardText, kTypeName, "rewardText");
  Text& title = Require(rewardTitle, kTypeName, "rewardTitle");
  RewardPanel& earned = Require(rewardPanel, kTypeName, "rewardPanel");
  if (earned.Rewardpan.Get() == nullptr) {
    throw std::runtime_error("DailyRewards' rewardPanel has no Rewardpan");
  }
  GameObject& button = Require(claimButton, kTypeName, "claimButton");
  MainMenu* menu = GetComponent<MainMenu>();
  if (menu == nullptr || menu->CoinText.Get() == nullptr) {
    throw std::runtime_error("DailyRewards has no MainManager with a CoinText beside it");
  }

  // Saved before DayCheck is started below, so that the check finds no full day elapsed and shows
  // the reward as not due.
  progress::kDailyBonus.Set(FormatClaimTime(Now()));
  for (std::size_t i = 0; i < kDays; ++i) {
    // The glow, not the stored day, decides the amount: entry 2 pays 100 × 3 = 300 coins. A glow
    // under an inactive parent does not count as lit.
    if (Entry(glow, i, "glow").ActiveInHierarchy()) {
      const int amount = kCoinsPerDay * static_cast<int>(i + 1);
      progress::AddCoins(amount);
      image.sprite = goldimg;
      amountText.text = std::to_string(amount) + " COINS";
      title.text = kEarnedTitle;
    }
  }
  // Read back after the payment, so the label shows the balance as stored, including any limit
  // applied to it.
  menu->CoinText->text = std::to_string(progress::CoinBalance());
  earned.Show();
  button.SetActive(false);
  StartRoutine("DayCheck");
  const int day = progress::BonusDayOfCycle();
  // Claiming index 6 ends the cycle: day and count both return to 0, and the next Update clears
  // the ticks. Any other claim moves both on by one.
  if (day == kDays - 1) {
    progress::kBonusDay.Set(0);
    progress::kBonusTaken.Set(0);
  } else {
    progress::kBonusDay.Set(day + 1);
    progress::kBonusTaken.Set(progress::SaturatingAdd(progress::kBonusTaken.Get(), 1));
  }
}

}  // namespace rv::menus
