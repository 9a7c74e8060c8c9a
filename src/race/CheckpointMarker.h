#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::race {

/// A checkpoint marker: a visible gate that chimes and disappears 0.3 s of game time after the
/// player drives through it, until a CheckpointMarkerReset shows it again.
class CheckpointMarker : public Component {
  RV_COMPONENT_NAMED(CheckpointMarker, "CheckPoints")

 public:
  static void DescribeOperations(Ops<CheckpointMarker>& ops);

  /// The chime.
  Ref<AudioSource> aud;

  /// Hides the marker (run by the delayed call after the player's entry).
  void gameobjectfalse();

 protected:
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace rv::race
