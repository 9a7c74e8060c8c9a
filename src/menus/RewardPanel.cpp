#include "menus/RewardPanel.h"

#include <stdexcept>
#include <string>

namespace rv::menus {
namespace {

GameObject& Required(const Ref<GameObject>& field, const char* name) {
  GameObject* object = field.Get();
  if (object == nullptr) {
    throw std::runtime_error(std::string("RewardPanel has no ") + name);
  }
  return *object;
}

}  // namespace

void RewardPanel::DescribeOperations(Ops<RewardPanel>& ops) {
  ops.Add("Show", &RewardPanel::Show);
  ops.Add("Hide", &RewardPanel::Hide);
  ops.Add("Setoff", &RewardPanel::Setoff);
}

void RewardPanel::Show() {
  Required(Rewardpan, "Rewardpan").SetActive(true);
}

void RewardPanel::Hide() {
  Required(Rewardpan, "Rewardpan").SetActive(false);
  Required(DailyRewards, "DailyRewards").SetActive(false);
}

void RewardPanel::Setoff() {
  Required(DailyRewards, "DailyRewards").SetActive(false);
}

}  // namespace rv::menus
