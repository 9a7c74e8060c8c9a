#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "progress/ControlBindings.h"

namespace rv::race {

/// The pause card's key help: each driving action and the keys that do it, read from the bindings in
/// force every frame it shows, so a key rebound on the settings screen over the card shows at once.
class ControlsHelp : public Component {
  RV_COMPONENT(ControlsHelp)

 public:
  static void DescribeRequired(Required<ControlsHelp>& required);

  Ref<Text> text;

  /// "STEER LEFT/A RIGHT/D", "THROTTLE UP/W   REVERSE DOWN/S" and so on, four lines; an action with no
  /// key is left out.
  static std::string Describe(const progress::ControlBindings& bindings);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Show();
};

}  // namespace rv::race
