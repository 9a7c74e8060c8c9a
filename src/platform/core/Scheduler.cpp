/*
 * Keeps two lists, delayed calls and routine slots, which Invoke and Start append to and Run
 * walks, calls first. Stopping or cancelling only flags an entry; Compact later destroys the
 * coroutine frames and erases what is flagged. Compact holds off while running_ is above 0, so
 * code called from Run or Start can add, stop or cancel entries without shifting the indices in
 * use. Each entry holds a Ref to its component, so one whose component is gone is dropped, not
 * called.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <exception>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace rv {
namespace {

std::string Describe(const Component& c, std::string_view routine) {
  std::string out = "routine";
  if (!routine.empty()) {
    out += " '" + std::string(routine) + "'";
  }
  return out + " of " + c.TypeName() + " on '" + c.gameObject().Name() + "'";
}

}  // namespace

// The slots hold bare handles, so their coroutine frames would leak if the vector were simply
// destroyed.
Scheduler::~Scheduler() {
  Clear();
}

void Scheduler::Invoke(Component& target, std::string_view operation, double delay, double repeat,
                       double gameNow) {
  // The Ref tells whether the target still exists; the raw pointer beside it serves only as a key
  // to compare. A negative delay counts as 0, so the call is due at once.
  invokes_.push_back({Ref<Component>(&target), &target, std::string(operation),
                      gameNow + std::max(0.0, delay), repeat, nextOrder_++});
}

void Scheduler::CancelInvoke(const Component& target, std::string_view operation) {
  for (PendingInvoke& p : invokes_) {
    if (p.targetKey == &target && (operation.empty() || p.operation == operation)) {
      p.cancelled = true;
    }
  }
  Compact();
}

bool Scheduler::IsInvoking(const Component& target, std::string_view operation) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const PendingInvoke& p) {
    return !p.cancelled && p.targetKey == &target && p.target &&
           (operation.empty() || p.operation == operation);
  });
}

RoutineId Scheduler::Start(Component& owner, Routine routine, std::string name, double gameNow,
                           double realNow, std::uint64_t frame) {
  if (!routine.Valid()) {
    return 0;
  }
  // Release moves ownership of the coroutine frame into the slot; from here on Compact is what
  // destroys it.
  RoutineSlot slot{nextRoutine_++, Ref<Component>(&owner), &owner, std::move(name), routine.Release()};
  RoutineId id = slot.id;
  routines_.push_back(std::move(slot));
  // Resuming may start further routines and move the vector; step by id.
  ++running_;
  bool alive = Step(routines_.back(), gameNow, realNow, frame);
  --running_;
  if (!alive) {
    // Does nothing when Start was itself called from a running routine or delayed call; the
    // outermost pass then clears the slot.
    Compact();
    return 0;
  }
  return id;
}

void Scheduler::Stop(RoutineId id) {
  for (RoutineSlot& r : routines_) {
    if (r.id == id) {
      r.stopped = true;
    }
  }
  Compact();
}

void Scheduler::Stop(const Component& owner, std::string_view name) {
  for (RoutineSlot& r : routines_) {
    if (r.ownerKey == &owner && (name.empty() || r.name == name)) {
      r.stopped = true;
    }
  }
  Compact();
}

bool Scheduler::IsRunning(RoutineId id) const {
  return std::any_of(routines_.begin(), routines_.end(),
                     [id](const RoutineSlot& r) { return r.id == id && !r.stopped; });
}

bool Scheduler::Step(RoutineSlot& slotRef, double gameNow, double realNow, std::uint64_t frame) {
  // The routine may start others (growing routines_), so keep only the id across the resume.
  RoutineId id = slotRef.id;
  // The handle stays good when the vector moves its slots, because the coroutine frame lives
  // elsewhere.
  Routine::Handle h = slotRef.handle;
  Component* owner = slotRef.owner.Get();
  if (owner == nullptr || slotRef.stopped) {
    slotRef.stopped = true;
    return false;
  }
  h.resume();
  auto it =
      std::find_if(routines_.begin(), routines_.end(), [id](const RoutineSlot& r) { return r.id == id; });
  RoutineSlot& slot = *it;
  // Tested before done(), since a routine that threw also rests at its final suspend point and
  // would otherwise end without a log line.
  if (h.promise().error) {
    try {
      std::rethrow_exception(h.promise().error);
    } catch (const std::exception& e) {
      Log::Error(Describe(*owner, slot.name) + " failed: " + e.what());
    } catch (...) {
      Log::Error(Describe(*owner, slot.name) + " failed");
    }
    slot.stopped = true;
    return false;
  }
  if (h.done()) {
    slot.stopped = true;
    return false;
  }
  const RoutineWait& wait = h.promise().wait;
  slot.kind = wait.kind;
  slot.frame = frame;
  // Counted from the present clock, not from the previous deadline: a 3 second wait begun at 10.02
  // ends at 13.02.
  slot.until = (wait.kind == RoutineWait::Kind::RealSeconds ? realNow : gameNow) + wait.seconds;
  // False when the routine stopped itself while it ran.
  return !slot.stopped;
}

void Scheduler::Run(double gameNow, double realNow, std::uint64_t frame) {
  ++running_;
  // Delayed calls that are due, earliest first; calls scheduled while these run wait for a later frame.
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < invokes_.size(); ++i) {
    if (!invokes_[i].cancelled && invokes_[i].due <= gameNow) {
      due.push_back(i);
    }
  }
  // The order number settles equal due times, so calls due together run in the order they were
  // scheduled.
  std::sort(due.begin(), due.end(), [this](std::size_t a, std::size_t b) {
    return invokes_[a].due != invokes_[b].due ? invokes_[a].due < invokes_[b].due
                                              : invokes_[a].order < invokes_[b].order;
  });
  for (std::size_t i : due) {
    // An earlier call in this same loop may have cancelled this one.
    if (invokes_[i].cancelled) {
      continue;
    }
    Component* target = invokes_[i].target.Get();
    // A copy, because the call may schedule more work and move the entry that holds the string.
    std::string operation = invokes_[i].operation;
    if (invokes_[i].repeat > 0.0) {
      // Steps from the old due time, so the rhythm doesn't drift, and runs at most once per pass.
      // With due 1.0, repeat 0.5 and gameNow 2.2 it runs once and is next due at 1.5, which the
      // following pass picks up.
      invokes_[i].due += invokes_[i].repeat;
    } else {
      invokes_[i].cancelled = true;
    }
    if (target == nullptr) {
      invokes_[i].cancelled = true;
      continue;
    }
    target->CallOperation(operation);
  }

  // Taken up front, so routines started during this loop, which have already run to their first
  // wait, are not visited until the next pass.
  std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
    RoutineSlot& r = routines_[i];
    if (r.stopped) {
      continue;
    }
    Component* owner = r.owner.Get();
    // Deactivating the object ends its routines for good rather than pausing them; the delayed
    // calls above have no such check.
    if (owner == nullptr || owner->Destroyed() || !owner->gameObject().ActiveInHierarchy()) {
      r.stopped = true;
      continue;
    }
    bool ready = false;
    switch (r.kind) {
      case RoutineWait::Kind::NextFrame:
        // A routine that last ran in frame 10 is ready from frame 11.
        ready = frame > r.frame;
        break;
      case RoutineWait::Kind::GameSeconds:
        ready = gameNow >= r.until;
        break;
      case RoutineWait::Kind::RealSeconds:
        ready = realNow >= r.until;
        break;
    }
    if (ready) {
      Step(routines_[i], gameNow, realNow, frame);
    }
  }
  --running_;
  Compact();
}

void Scheduler::DropInactive() {
  for (RoutineSlot& r : routines_) {
    Component* owner = r.owner.Get();
    if (owner == nullptr || owner->Destroyed() || !owner->gameObject().ActiveInHierarchy()) {
      r.stopped = true;
    }
  }
  // Calls on a component that still exists are kept even if its object is inactive.
  for (PendingInvoke& p : invokes_) {
    if (!p.target) {
      p.cancelled = true;
    }
  }
  Compact();
}

void Scheduler::Clear() {
  for (RoutineSlot& r : routines_) {
    r.stopped = true;
  }
  for (PendingInvoke& p : invokes_) {
    p.cancelled = true;
  }
  Compact();
}

void Scheduler::Compact() {
  // Erasing now would shift the indices Run holds, and could destroy the frame of a routine that
  // is still executing.
  if (running_ > 0) {
    return;
  }
  for (RoutineSlot& r : routines_) {
    if (r.stopped && r.handle) {
      r.handle.destroy();
      r.handle = {};
    }
  }
  routines_.erase(
      std::remove_if(routines_.begin(), routines_.end(), [](const RoutineSlot& r) { return r.stopped; }),
      routines_.end());
  invokes_.erase(
      std::remove_if(invokes_.begin(), invokes_.end(), [](const PendingInvoke& p) { return p.cancelled; }),
      invokes_.end());
}

}  // namespace rv
