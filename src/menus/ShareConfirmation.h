#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace rv::menus {

/// On a phone the share sheet opens; on the desktop the text only lands on the clipboard, so the
/// player is told so: `notice` shows for `seconds` of real time after every share.
class ShareConfirmation : public Component {
  RV_COMPONENT(ShareConfirmation)

 public:
  Ref<GameObject> notice;
  float seconds = 2.5f;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  SubscriptionId subscription_ = 0;
  float shownFor_ = -1.0f;  // negative while hidden
};

}  // namespace rv::menus
