#pragma once

#include <deque>
#include <glm/glm.hpp>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Ref.h"
#include "platform/racing/RacingLine.h"

namespace rv {
class CarController;
}

namespace rv::race {

/// Drives the player's car as a person at a keyboard would, to try the steering and the walls by
/// hand: the arrow keys only, each fully down or up, chosen every `decisionSeconds` from what the car
/// did `reactionSeconds` before. It follows the road's middle (not the racing line), eases off and
/// brakes for the bends it sees coming, backs out when it is stuck and presses R when it has lost the
/// road. It presses the keys through the game's input, so CarInput reads them as it reads a player's.
/// Switched on by `--race-now --hand-drive`; off in a race otherwise.
class HandDriver : public Component {
  RV_COMPONENT(HandDriver)

 public:
  /// The middle of the road, in driving order.
  std::shared_ptr<const RacingLine> road;
  float decisionSeconds = 0.1f;
  float reactionSeconds = 0.15f;
  /// Share of the tyres' grip the driver dares to use in a bend, and of the brakes.
  float cornerGrip = 0.8f;
  float brakeShare = 0.7f;
  /// False: it only steers (Left and Right), leaving the pedals to auto-accelerate; stuck, it waits.
  bool pedals = true;
  /// Logs every key it presses or lets go, with the frame that sees it, so that its taps can be
  /// written down as a session script.
  bool logKeys = false;

  /// Times it pressed R.
  int Rescues() const { return rescues_; }

 protected:
  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;

 private:
  struct Seen {
    double time = 0.0;
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    float speed = 0.0f;      // along the nose, m/s
    float yawRate = 0.0f;    // rad/s, positive to the right
    float roadAt = 0.0f;     // distance along the road
  };
  void Decide(const Seen& seen);
  void Press(Key key, bool down);

  Ref<CarController> car_;
  std::deque<Seen> seen_;
  double nextDecision_ = 0.0;
  float roadHint_ = -1.0f;
  float stuckSeconds_ = 0.0f;
  float reverseSeconds_ = 0.0f;
  float lostSeconds_ = 0.0f;
  int reversals_ = 0;
  int rescues_ = 0;
  bool up_ = false;
  bool down_ = false;
  bool left_ = false;
  bool right_ = false;
};

}  // namespace rv::race
