/*
 * Button handlers that switch two panel objects through checked references, keeping no state of
 * their own, so repeated calls in any order are harmless.
 */
#include "menus/RewardPanel.h"

#include "platform/core/Require.h"

namespace rv::menus {

void RewardPanel::DescribeOperations(Ops<RewardPanel>& ops) {
  ops.Add("Show", &RewardPanel::Show);
  ops.Add("Hide", &RewardPanel::Hide);
  ops.Add("Setoff", &RewardPanel::Setoff);
}

void RewardPanel::DescribeRequired(Required<RewardPanel>& required) {
  required.Add("Rewardpan", &RewardPanel::Rewardpan);
  required.Add("DailyRewards", &RewardPanel::DailyRewards);
}

void RewardPanel::Show() {
  Require(Rewardpan, kTypeName, "Rewardpan").SetActive(true);
}

// Rewardpan is already hidden when DailyRewards is checked, so both references must be set for the
// full close.
void RewardPanel::Hide() {
  Require(Rewardpan, kTypeName, "Rewardpan").SetActive(false);
  Require(DailyRewards, kTypeName, "DailyRewards").SetActive(false);
}

void RewardPanel::Setoff() {
  Require(DailyRewards, kTypeName, "DailyRewards").SetActive(false);
}

}  // namespace rv::menus
