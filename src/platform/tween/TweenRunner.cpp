#include "platform/tween/TweenRunner.h"

#include <algorithm>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace rv {
namespace {

// The runner of the engine now running; it goes with that engine's objects.
Ref<TweenRunner>& Current() {
  static Ref<TweenRunner> current;
  return current;
}

}  // namespace

TweenRunner* TweenRunner::Instance() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) {
    return nullptr;
  }
  TweenRunner* runner = Current().Get();
  if (runner != nullptr && !runner->Destroyed() && &runner->world() == &engine->world()) {
    return runner;
  }
  GameObject* object = engine->world().CreateObject("TweenRunner");
  engine->world().KeepAcrossLoads(object);
  runner = object->AddComponent<TweenRunner>();
  Current().Reset(runner);
  return runner;
}

void TweenRunner::Add(std::shared_ptr<TweenCore> tween) {
  if (tween != nullptr) {
    tweens_.push_back(std::move(tween));
  }
}

std::size_t TweenRunner::ActiveCount() const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->Over(); }));
}

int TweenRunner::KillTweensOf(const Object& target, bool complete) {
  int killed = 0;
  // By index: a completion told here may start new tweens.
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    std::shared_ptr<TweenCore> t = tweens_[i];
    if (!t->Over() && t->Targets(target)) {
      t->Kill(complete);
      ++killed;
    }
  }
  return killed;
}

void TweenRunner::KillAll() {
  for (const auto& t : tweens_) {
    t->Kill(false);
  }
}

void TweenRunner::Update() {
  const TimeState& time = world().time();
  // Tweens added while this runs (by a completion) wait for the next frame anyway.
  const std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::shared_ptr<TweenCore> t = tweens_[i];
    t->Advance(time.deltaTime, time.frameCount);
  }
  std::erase_if(tweens_, [](const auto& t) { return t->Over(); });
}

}  // namespace rv
