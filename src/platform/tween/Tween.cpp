/*
 * Animates object properties over game time. A factory function such as TweenPosition() builds a
 * core, which Register() hands to the runner while the caller keeps a handle sharing that core. On
 * each call Advance() waits out the delay, has Begin() read the start value once, and passes an
 * eased, loop-adjusted position to Apply(). Begin() must come before the first Apply(), and both
 * Advance() and Kill() see to that. Once over_ is set it stays set, so a finished tween cannot be
 * restarted.
 */
#include "platform/tween/Tween.h"

#include <cmath>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/tween/TweenRunner.h"

namespace rv {

// --- TweenCore -----------------------------------------------------------------------------------

bool TweenCore::Advance(float dt, std::uint64_t frame) {
  if (over_) {
    return false;
  }
  if (!TargetAlive()) {
    over_ = true;
    return false;
  }
  // A tween made during a frame starts with the next one, so it never counts time from before it existed.
  if (frame <= createdFrame_) {
    return true;
  }
  double step = dt;
  // Only the time beyond the delay moves the tween: with a delay of 0.5 and steps of 0.3, the
  // second step brings the wait to 0.6 and leaves 0.1 to play.
  if (delayElapsed_ < delay) {
    delayElapsed_ += step;
    if (delayElapsed_ < delay) {
      return true;
    }
    step = delayElapsed_ - delay;
  }
  if (!begun_) {
    Begin();
    begun_ = true;
  }
  elapsed_ += step;
  const bool forever = loops < 0;
  const int cycles = loops == 0 ? 1 : loops;
  // The end is tested before the divisions below, so a duration of zero or less finishes on its
  // first move, even when set to loop forever. It also makes the last Apply() use the exact final
  // position instead of an eased value just short of it.
  if (duration_ <= 0.0f || (!forever && elapsed_ >= static_cast<double>(duration_) * cycles)) {
    Apply(FinalPosition());
    Finish();
    return false;
  }
  // With a duration of 2 and 5 seconds elapsed, cycle is 2 and t is 0.5.
  const double cycle = std::floor(elapsed_ / duration_);
  const auto t = static_cast<float>((elapsed_ - cycle * duration_) / duration_);
  float position = EaseValue(ease, t);
  switch (loopType) {
    case LoopType::Restart:
      break;
    case LoopType::Yoyo:
      // Odd cycles run backward by easing 1 - t, which retraces the forward curve even when the
      // ease is not symmetric.
      if (std::fmod(cycle, 2.0) != 0.0) {
        position = EaseValue(ease, 1.0f - t);
      }
      break;
    case LoopType::Incremental:
      // Each finished cycle is worth one whole change, so cycle 2 at an eased 0.5 gives position
      // 2.5.
      position += static_cast<float>(cycle);
      break;
  }
  Apply(position);
  return true;
}

// An even number of Yoyo cycles ends back at the start value: 2 loops give 0, 3 give 1. Endless
// loops are treated as one cycle, which matters when Kill() completes them.
float TweenCore::FinalPosition() const {
  const int cycles = loops <= 0 ? 1 : loops;
  switch (loopType) {
    case LoopType::Restart:
      return 1.0f;
    case LoopType::Yoyo:
      return cycles % 2 == 1 ? 1.0f : 0.0f;
    case LoopType::Incremental:
      return static_cast<float>(cycles);
  }
  return 1.0f;
}

void TweenCore::Finish() {
  // Both flags are set before the callback, so a Kill() from inside it returns at once and the
  // completion cannot run twice.
  over_ = true;
  completed_ = true;
  if (onComplete) {
    // Moved out first: the callback may start new tweens or drop the last handle to this one.
    std::function<void()> callback = std::move(onComplete);
    callback();
  }
}

void TweenCore::Kill(bool complete) {
  if (over_) {
    return;
  }
  // With the target gone there is nothing to apply to, so the tween just ends and onComplete is
  // not run.
  if (complete && TargetAlive()) {
    // A tween completed while still waiting has not read its start value yet, and Apply() needs
    // both the start and the change.
    if (!begun_) {
      Begin();
      begun_ = true;
    }
    Apply(FinalPosition());
    Finish();
    return;
  }
  over_ = true;
}

int TweenCore::CompletedLoops() const {
  // elapsed_ can fall short of the full run when Kill() completed the tween early, so the count
  // comes from the settings.
  if (completed_) {
    return loops <= 0 ? 1 : loops;
  }
  if (duration_ <= 0.0f) {
    return 0;
  }
  return static_cast<int>(std::floor(elapsed_ / duration_));
}

// --- Tween ---------------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
  if (core_) {
    core_->ease = ease;
  }
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (core_) {
    core_->loops = loops;
    core_->loopType = type;
  }
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (core_) {
    // The comparison is also false for NaN, which therefore becomes no delay.
    core_->delay = seconds > 0.0f ? seconds : 0.0f;
  }
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (core_) {
    core_->onComplete = std::move(callback);
  }
  return *this;
}

void Tween::Kill(bool complete) {
  if (core_) {
    core_->Kill(complete);
  }
}

// --- the kinds of tween --------------------------------------------------------------------------
namespace {

float Lerp(float start, float change, float p) {
  return start + change * p;
}
glm::vec3 Lerp(const glm::vec3& start, const glm::vec3& change, float p) {
  return start + change * p;
}
Color Lerp(const Color& start, const Color& change, float p) {
  return {start.r + change.r * p, start.g + change.g * p, start.b + change.b * p, start.a + change.a * p};
}
float Difference(float end, float start) {
  return end - start;
}
glm::vec3 Difference(const glm::vec3& end, const glm::vec3& start) {
  return end - start;
}
Color Difference(const Color& end, const Color& start) {
  return {end.r - start.r, end.g - start.g, end.b - start.b, end.a - start.a};
}

/// A value read and written through functions, for as long as `owner` lives.
template <class T>
class ValueTween final : public TweenCore {
 public:
  ValueTween(float duration, std::uint64_t frame, Ref<const Object> owner, std::function<T()> get,
             std::function<void(const T&)> set, const T& end)
      : TweenCore(duration, frame),
        owner_(std::move(owner)),
        get_(std::move(get)),
        set_(std::move(set)),
        end_(end) {}

  bool Targets(const Object& target) const override { return owner_.Get() == &target; }

 protected:
  bool TargetAlive() const override { return static_cast<bool>(owner_); }
  void Begin() override {
    // The getter is called just this once, so a change made to the property by other code is
    // overwritten at the next Apply().
    start_ = get_();
    change_ = Difference(end_, start_);
  }
  void Apply(float position) override { set_(Lerp(start_, change_, position)); }

 private:
  Ref<const Object> owner_;
  std::function<T()> get_;
  std::function<void(const T&)> set_;
  T end_;
  T start_{};
  T change_{};
};

/// Turns into (-180, 180], the shortest way to the same angle.
float ShortestTurn(float degrees) {
  // fmod keeps the sign and leaves less than one full turn, so a single correction is enough: 270
  // becomes -90, -190 becomes 170, and -180 becomes 180.
  float d = std::fmod(degrees, 360.0f);
  if (d > 180.0f) {
    d -= 360.0f;
  } else if (d <= -180.0f) {
    d += 360.0f;
  }
  return d;
}

// Turns one object in one of two ways: to absolute angles computed from a start read in Begin(),
// or, for LocalAxisAdd, by small relative turns tracked in applied_.
class RotationTween final : public TweenCore {
 public:
  RotationTween(float duration, std::uint64_t frame, Transform& target, bool world, RotateMode mode,
                const glm::vec3& end)
      : TweenCore(duration, frame), object_(&target.gameObject()), world_(world), mode_(mode), end_(end) {}

  bool Targets(const Object& target) const override { return object_.Get() == &target; }

 protected:
  bool TargetAlive() const override { return static_cast<bool>(object_); }
  void Begin() override {
    Transform& t = object_->transform();
    if (mode_ == RotateMode::LocalAxisAdd) {
      change_ = end_;
      applied_ = 0.0f;
      return;
    }
    start_ = world_ ? t.EulerAngles() : t.LocalEulerAngles();
    change_ = end_ - start_;
    // Going from 350 to 10 gives a difference of -340, which Fast turns into +20; FastBeyond360
    // keeps the -340.
    if (mode_ == RotateMode::Fast) {
      change_ = {ShortestTurn(change_.x), ShortestTurn(change_.y), ShortestTurn(change_.z)};
    }
  }
  void Apply(float position) override {
    Transform& t = object_->transform();
    if (mode_ == RotateMode::LocalAxisAdd) {
      // Only the part not yet added, so that other turns of the same object (another click's tween)
      // stack on top instead of being overwritten. A turn about the object's own axes is the same
      // whether its rotation is read in the world or in its parent.
      t.Rotate(change_ * (position - applied_), Space::Self);
      // Remembered for the next difference. With a change of 90, going from 0.25 to 0.6 adds 31.5
      // degrees; when the position falls, as on a Yoyo return or a Restart, the difference is
      // negative and takes the turn back.
      applied_ = position;
      return;
    }
    const glm::vec3 euler = start_ + change_ * position;
    if (world_) {
      t.SetEulerAngles(euler);
    } else {
      t.SetLocalEulerAngles(euler);
    }
  }

 private:
  Ref<GameObject> object_;
  bool world_;
  RotateMode mode_;
  glm::vec3 end_;
  glm::vec3 start_{0.0f};
  glm::vec3 change_{0.0f};
  float applied_ = 0.0f;
};

std::uint64_t CurrentFrame() {
  Engine* engine = Engine::Current();
  return engine != nullptr ? engine->time().frameCount : 0;
}

Tween Register(std::shared_ptr<TweenCore> core) {
  // Without a runner the core lives only through the returned handle: nothing advances it, though
  // Kill(true) on that handle still applies the end value.
  if (TweenRunner* runner = TweenRunner::Instance()) {
    runner->Add(core);
  } else {
    Log::Warning("Tween made outside a running engine; it will not move");
  }
  return Tween(std::move(core));
}

template <class T>
Tween MakeValue(Ref<const Object> owner, std::function<T()> get, std::function<void(const T&)> set,
                const T& end, float duration) {
  return Register(std::make_shared<ValueTween<T>>(duration, CurrentFrame(), std::move(owner), std::move(get),
                                                  std::move(set), end));
}

Ref<const Object> OwnerOf(Transform& t) {
  return Ref<const Object>(&t.gameObject());
}

}  // namespace

Tween TweenPosition(Transform& target, const glm::vec3& end, float duration) {
  // The lambdas hold a raw pointer. This relies on the core checking the owner before Begin() and
  // Apply(), and on the transform living as long as its game object. The local position and scale
  // tweens do the same.
  Transform* t = &target;
  return MakeValue<glm::vec3>(
      OwnerOf(target), [t] { return t->Position(); }, [t](const glm::vec3& v) { t->SetPosition(v); }, end,
      duration);
}

Tween TweenLocalPosition(Transform& target, const glm::vec3& end, float duration) {
  Transform* t = &target;
  return MakeValue<glm::vec3>(
      OwnerOf(target), [t] { return t->LocalPosition(); },
      [t](const glm::vec3& v) { t->SetLocalPosition(v); }, end, duration);
}

Tween TweenScale(Transform& target, const glm::vec3& end, float duration) {
  Transform* t = &target;
  return MakeValue<glm::vec3>(
      OwnerOf(target), [t] { return t->LocalScale(); }, [t](const glm::vec3& v) { t->SetLocalScale(v); }, end,
      duration);
}

Tween TweenRotation(Transform& target, const glm::vec3& end, float duration, RotateMode mode) {
  return Register(std::make_shared<RotationTween>(duration, CurrentFrame(), target, true, mode, end));
}

Tween TweenLocalRotation(Transform& target, const glm::vec3& end, float duration, RotateMode mode) {
  return Register(std::make_shared<RotationTween>(duration, CurrentFrame(), target, false, mode, end));
}

Tween TweenFloat(const Object& owner, std::function<float()> get, std::function<void(float)> set, float end,
                 float duration) {
  return MakeValue<float>(
      Ref<const Object>(&owner), std::move(get), [set = std::move(set)](const float& v) { set(v); }, end,
      duration);
}

Tween TweenColor(const Object& owner, std::function<Color()> get, std::function<void(const Color&)> set,
                 const Color& end, float duration) {
  return MakeValue<Color>(Ref<const Object>(&owner), std::move(get), std::move(set), end, duration);
}

}  // namespace rv
