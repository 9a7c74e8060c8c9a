#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace rv::race {

/// The completion screen's announcement of the finishing place stored by the race.
class FinishPlaceAnnouncement : public Component {
  RV_COMPONENT_NAMED(FinishPlaceAnnouncement, "finishwe")

 public:
  Ref<Text> Result;

 protected:
  void Start() override;
};

}  // namespace rv::race
