#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::race {

/// A checkpoint marker: a visible gate that chimes and disappears 0.3 s of game time after the
/// player drives through it, until a ResetCCC shows it again.
class CheckPoints : public Component {
  RV_COMPONENT(CheckPoints)

 public:
  static void DescribeOperations(Ops<CheckPoints>& ops);

  /// The chime.
  Ref<AudioSource> aud;

  /// Hides the marker (run by the delayed call after the player's entry).
  void gameobjectfalse();

 protected:
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace rv::race
