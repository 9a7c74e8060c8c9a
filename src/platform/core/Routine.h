#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser toolchain's C++ library has coroutines only under their pre-standard name.
#include <experimental/coroutine>
#endif
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace rv {

#if __has_include(<coroutine>)
namespace coro = std;
#else
namespace coro = std::experimental;
#endif

/// What a suspended routine waits for. The engine's scheduler checks it once per frame, after the
/// per-frame calls.
struct RoutineWait {
  enum class Kind { NextFrame, GameSeconds, RealSeconds };
  Kind kind = Kind::NextFrame;
  double seconds = 0.0;
};

/// Awaitables for routines:
///   co_await WaitForSeconds{3};          // game time: stands still while the time scale is 0
///   co_await WaitForSecondsRealtime{8};  // real time: runs whatever the time scale
///   co_await NextFrame{};
struct WaitForSeconds {
  double seconds;
};
struct WaitForSecondsRealtime {
  double seconds;
};
struct NextFrame {};

/// A timed routine: a coroutine owned by a component, resumed by the engine when its wait is over.
/// It ends with its owner (destroyed or deactivated) or when stopped.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    // Suspended at first: the scheduler runs it up to its first wait when it is started.
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    coro::suspend_always await_transform(WaitForSeconds w) {
      wait = {RoutineWait::Kind::GameSeconds, w.seconds};
      return {};
    }
    coro::suspend_always await_transform(WaitForSecondsRealtime w) {
      wait = {RoutineWait::Kind::RealSeconds, w.seconds};
      return {};
    }
    coro::suspend_always await_transform(NextFrame) {
      wait = {RoutineWait::Kind::NextFrame, 0.0};
      return {};
    }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) {
      handle_.destroy();
      handle_ = {};
    }
  }
  Handle handle_;
};

/// Identifies a started routine so that it can be stopped; 0 means none.
using RoutineId = std::uint64_t;

}  // namespace rv
