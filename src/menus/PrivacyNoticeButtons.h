#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::menus {

/// The buttons of the privacy-policy announcement: accept it, or read the policy in the browser.
class PrivacyNoticeButtons : public Component {
  RV_COMPONENT_NAMED(PrivacyNoticeButtons, "outcheck")

 public:
  static void DescribeOperations(Ops<PrivacyNoticeButtons>& ops);

  Ref<GameObject> policyanouncement;
  /// The privacy-policy page.
  std::string privacyPolicyUrl = "https://rushvale.example/privacy";

  void accept();
  void policy();
};

}  // namespace rv::menus
