#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::menus {

/// The small "earned" panel a daily claim opens, and the buttons that close it and the calendar.
class RewardPanel : public Component {
  RV_COMPONENT(RewardPanel)

 public:
  static void DescribeOperations(Ops<RewardPanel>& ops);
  static void DescribeRequired(Required<RewardPanel>& required);

  /// The earned panel.
  Ref<GameObject> Rewardpan;
  /// The calendar panel.
  Ref<GameObject> DailyRewards;

  void Show();
  /// Closes the earned panel and the calendar behind it.
  void Hide();
  /// Closes the calendar only.
  void Setoff();
};

}  // namespace rv::menus
