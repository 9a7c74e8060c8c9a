#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv {
class PhysicsWorld;
}

namespace rv::race {

/// Tyres that slide: while the racing garage car's rear wheels are on the ground and the car moves
/// sideways faster than `slideSpeed`, a skid sound loops (louder the harder it slides) and dark tyre
/// marks are laid behind the rear wheels. The marks are a pool the scene hands over, reused oldest
/// first, so a long slide costs no more to draw than a short one.
class SkidEffects : public Component {
  RV_COMPONENT(SkidEffects)

 public:
  /// The garage cars; the one switched on is watched.
  std::vector<Ref<GameObject>> cars;
  /// A looping source with the skid clip, not playing on awake.
  Ref<AudioSource> audio;
  /// Flat marks, switched off until laid.
  std::vector<Ref<GameObject>> marks;
  /// Sideways speed (m/s) from which the tyres slide.
  float slideSpeed = 4.0f;
  /// Metres the car travels between two marks of a wheel.
  float markSpacing = 0.9f;

  /// How hard a sideways speed slides, 0 (below slideSpeed) to 1.
  float SlideStrength(float sidewaysSpeed) const;
  bool Sliding() const { return sliding_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void LayMarks(GameObject& car, const glm::vec3& velocity);

  std::shared_ptr<PhysicsWorld> physics_;
  bool sliding_ = false;
  bool haveLast_ = false;
  glm::vec3 lastMarkAt_{0.0f};
  std::size_t next_ = 0;
};

}  // namespace rv::race
