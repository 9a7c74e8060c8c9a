#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menus/RewardPanel.h"
#include "platform/core/Component.h"
#include "platform/core/LocalClock.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace rv::menus {

/// The seven-day reward calendar of the main menu. A reward falls due a full day after the last claim
/// and stays due until claimed; day d pays 100 × d coins, and the cycle starts over after day 7. A
/// "BonusDay" outside the cycle (a damaged store) counts as day 1; the balance stops at the int range.
/// Sits on the same object as the MainMenu, whose coin label a claim refreshes.
class DailyRewards : public Component {
  RV_COMPONENT(DailyRewards)

 public:
  static constexpr int kDays = 7;
  static constexpr int kCoinsPerDay = 100;
  /// Lies in the past, so the first start always finds a reward due.
  static constexpr const char* kSeedClaimTime = "3/14/2023 3:50:00 PM";
  static constexpr const char* kDueText = "CLAIM REWARD NOW";
  static constexpr const char* kLongDueText = "CLAIM REWARD NOW !!! ";
  static constexpr const char* kNotDueText = "COME BACK TOMMOROW FOR REWARD";
  static constexpr const char* kEarnedTitle = "YOU HAVE EARNED";

  static void DescribeOperations(Ops<DailyRewards>& ops);
  static void DescribeRequired(Required<DailyRewards>& required);

  /// The claim time as saved: "M/D/YYYY h:mm:ss AM", the same whatever the device's language.
  static std::string FormatClaimTime(const LocalDateTime& when);
  /// Reads only that form (and a real calendar date); nullopt otherwise.
  static std::optional<LocalDateTime> ParseClaimTime(std::string_view text);

  /// The calendar panel, opened a second after a day check finds a reward due.
  Ref<GameObject> DailyRewardPanel;
  Ref<GameObject> claimButton;
  /// Entry i ticks off day i + 1.
  std::vector<Ref<GameObject>> checkmarks;
  /// Entry i marks day i + 1 as the reward due.
  std::vector<Ref<GameObject>> glow;
  Ref<RewardPanel> rewardPanel;
  Ref<Image> rewardImg;
  Ref<Text> rewardText;
  /// The coin sprite put into rewardImg at a claim.
  std::string goldimg;
  Ref<Text> bonusStatus;
  Ref<Text> rewardTitle;

  void ClaimButton();
  /// Opens the calendar panel.
  void calloff();
  /// Whether a reward is due, and which day glows. A routine by name that finishes at once.
  Routine DayCheck();

 protected:
  void Start() override;
  void Update() override;

 private:
  bool warnedUnreadable_ = false;
};

}  // namespace rv::menus
