#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>

#include "platform/core/Color.h"
#include "platform/core/Object.h"
#include "platform/tween/Ease.h"

namespace rv {

class Transform;

/// How a rotation tween reaches its end angles.
enum class RotateMode {
  /// The shortest way: each angle turns by at most 180 degrees.
  Fast,
  /// The whole difference of the angles, full turns included ((0,0,0) to (0,0,360) is one turn).
  FastBeyond360,
  /// The given angles are added about the object's own axes, on top of whatever else turns it.
  LocalAxisAdd,
};

/// What a tween does after each cycle when it loops.
enum class LoopType {
  /// Every cycle starts from the start value again.
  Restart,
  /// Cycles go forward and backward in turn.
  Yoyo,
  /// Every cycle starts where the last one ended and adds the same change again.
  Incremental,
};

/// The running state of one tween, owned by the TweenRunner (and shared with its handles).
class TweenCore {
 public:
  TweenCore(float duration, std::uint64_t createdFrame) : duration_(duration), createdFrame_(createdFrame) {}
  TweenCore(const TweenCore&) = delete;
  TweenCore& operator=(const TweenCore&) = delete;
  virtual ~TweenCore() = default;

  Ease ease = Ease::Linear;
  /// Number of cycles; any negative number repeats forever, 0 counts as 1.
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  /// Game seconds to wait before the start value is taken and the tween moves.
  float delay = 0.0f;
  std::function<void()> onComplete;

  /// Moves the tween on by `dt` game seconds; false once it is over (completed, killed or its target
  /// gone), after which the runner drops it.
  bool Advance(float dt, std::uint64_t frame);
  /// Ends the tween now; with `complete` it jumps to its end value first and its completion is told.
  void Kill(bool complete);

  bool Over() const { return over_; }
  bool Completed() const { return completed_; }
  /// Whole cycles played so far.
  int CompletedLoops() const;
  /// Whether this tween changes `target` (the object whose life it follows).
  virtual bool Targets(const Object& target) const = 0;

 protected:
  virtual bool TargetAlive() const = 0;
  /// Takes the start value, when the tween first moves.
  virtual void Begin() = 0;
  /// Sets the property to start + change × `position` (position 1 is the end of one cycle).
  virtual void Apply(float position) = 0;

 private:
  float FinalPosition() const;
  void Finish();

  float duration_;
  std::uint64_t createdFrame_;
  double delayElapsed_ = 0.0;
  double elapsed_ = 0.0;
  bool begun_ = false;
  bool over_ = false;
  bool completed_ = false;
};

/// A handle to a tween. It stays valid (and harmless) after the tween is over; setters return the
/// handle so that a tween is set up in one expression. Settings take effect from the next frame.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenCore> core) : core_(std::move(core)) {}

  Tween& SetEase(Ease ease);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetDelay(float seconds);
  Tween& OnComplete(std::function<void()> callback);

  /// Stops the tween where it is; with `complete` it jumps to its end value and runs its completion.
  void Kill(bool complete = false);
  /// Not yet over.
  bool IsActive() const { return core_ != nullptr && !core_->Over(); }
  /// Played to its end (not killed half-way, and its target did not go).
  bool IsComplete() const { return core_ != nullptr && core_->Completed(); }
  int CompletedLoops() const { return core_ != nullptr ? core_->CompletedLoops() : 0; }

 private:
  std::shared_ptr<TweenCore> core_;
};

// Tweens from the current value (taken when the tween first moves) to an end value over `duration`
// game seconds. They are advanced once per frame by the TweenRunner and stop silently when their
// target is destroyed.
Tween TweenPosition(Transform& target, const glm::vec3& end, float duration);
Tween TweenLocalPosition(Transform& target, const glm::vec3& end, float duration);
Tween TweenScale(Transform& target, const glm::vec3& end, float duration);
/// World rotation to the Euler angles `end` (degrees); with LocalAxisAdd `end` is the amount to add.
Tween TweenRotation(Transform& target, const glm::vec3& end, float duration,
                    RotateMode mode = RotateMode::Fast);
Tween TweenLocalRotation(Transform& target, const glm::vec3& end, float duration,
                         RotateMode mode = RotateMode::Fast);
/// A number reached through a getter and a setter; `owner` is the object whose life the tween follows.
Tween TweenFloat(const Object& owner, std::function<float()> get, std::function<void(float)> set, float end,
                 float duration);
Tween TweenColor(const Object& owner, std::function<Color()> get, std::function<void(const Color&)> set,
                 const Color& end, float duration);

}  // namespace rv
