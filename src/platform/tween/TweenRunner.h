#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

namespace rv {

/// Advances every tween once per frame in game time. One runner exists per engine: it is made on the
/// first tween, on an object of its own kept across scene loads, so tweens started by one scene
/// outlive it as long as their targets do.
class TweenRunner : public Component {
  RV_COMPONENT(TweenRunner)

 public:
  TweenRunner() = default;
  // Copying a runner would run every tween twice.
  TweenRunner(const TweenRunner&) = delete;

  /// The running engine's runner, made when there is none yet; nullptr outside a running engine.
  static TweenRunner* Instance();

  /// Takes a new tween; it first moves in the frame after this one.
  void Add(std::shared_ptr<TweenCore> tween);
  /// Tweens not yet over.
  std::size_t ActiveCount() const;
  /// Ends every tween of `target` (see Tween::Kill); returns how many there were.
  int KillTweensOf(const Object& target, bool complete = false);
  void KillAll();

 protected:
  void Update() override;

 private:
  std::vector<std::shared_ptr<TweenCore>> tweens_;
};

}  // namespace rv
