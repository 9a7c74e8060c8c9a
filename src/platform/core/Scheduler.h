#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace rv {

class Component;

/// Delayed calls (an operation name and a game-time delay) and timed routines, run once per frame
/// after the per-frame calls. Game-time work stands still while the time scale is 0; real-time
/// waits go on.
class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  void Invoke(Component& target, std::string_view operation, double delay, double repeat, double gameNow);
  void CancelInvoke(const Component& target, std::string_view operation);  // "" cancels all of target
  bool IsInvoking(const Component& target, std::string_view operation) const;

  /// Runs the routine up to its first wait; returns 0 when it finished at once (or failed).
  RoutineId Start(Component& owner, Routine routine, std::string name, double gameNow, double realNow,
                  std::uint64_t frame);
  void Stop(RoutineId id);
  void Stop(const Component& owner, std::string_view name);  // "" stops all of owner's
  bool IsRunning(RoutineId id) const;
  std::size_t RoutineCount() const { return routines_.size(); }

  /// Runs every delayed call that is due and resumes every routine whose wait is over.
  void Run(double gameNow, double realNow, std::uint64_t frame);
  /// Ends the routines of components whose object is no longer active or that are gone.
  void DropInactive();
  void Clear();

 private:
  struct PendingInvoke {
    Ref<Component> target;
    const Component* targetKey;
    std::string operation;
    double due;
    double repeat;  // <= 0: once
    std::uint64_t order;
    bool cancelled = false;
  };
  struct RoutineSlot {
    RoutineId id;
    Ref<Component> owner;
    const Component* ownerKey;
    std::string name;
    Routine::Handle handle;
    double until = 0.0;
    RoutineWait::Kind kind = RoutineWait::Kind::NextFrame;
    std::uint64_t frame = 0;  // the frame in which it last ran
    bool stopped = false;
  };

  /// Resumes the routine once; returns false when it is over (finished, failed or its owner is gone).
  bool Step(RoutineSlot& slot, double gameNow, double realNow, std::uint64_t frame);
  void Compact();

  std::vector<PendingInvoke> invokes_;
  std::vector<RoutineSlot> routines_;
  std::uint64_t nextOrder_ = 1;
  RoutineId nextRoutine_ = 1;
  int running_ = 0;  // > 0 while Run is walking the lists
};

}  // namespace rv
