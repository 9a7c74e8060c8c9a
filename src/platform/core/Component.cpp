/*
 * Connects a component to its owner, its world and the world's scheduler. Calls by name look up
 * the Operations() table and run through World::Guarded, while delayed calls and routines go to
 * the scheduler along with this component and the current time. Apart from SetEnabled,
 * IsActiveAndEnabled and the StartRoutine that takes a Routine, methods that need the owner or
 * world expect owner_ to be set.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace rv {

Transform& Component::transform() const {
  return owner_->transform();
}
World& Component::world() const {
  return owner_->world();
}

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) {
    return;
  }
  // Stored before the world is told, so IsActiveAndEnabled already answers with the new value
  // during that call. Without an owner only the flag changes.
  enabled_ = enabled;
  if (owner_ != nullptr) {
    owner_->world().OnComponentEnabledChanged(*this);
  }
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && owner_ != nullptr && owner_->ActiveInHierarchy();
}

// Appends one line per unset field and keeps what `faults` already holds, so one list can gather
// several components.
void Component::CheckWiring(std::vector<std::string>& faults) const {
  for (const RequiredFieldTable::Field& field : RequiredFields().All()) {
    if (!field.isSet(*this)) {
      faults.push_back(owner_->Name() + ": " + TypeName() + "." + field.name + " is not set");
    }
  }
}

bool Component::CallOperation(std::string_view name, const OpArg& arg) {
  const OperationInfo* op = Operations().Find(name);
  if (op == nullptr) {
    Log::Error(std::string(TypeName()) + " on '" + owner_->Name() + "' has no operation '" +
               std::string(name) + "'");
    return false;
  }
  OpArg converted;
  // The operation runs only with an argument of the kind it declares; a failed conversion is
  // logged and returns false, as an unknown name does.
  if (!ConvertArg(arg, op->arg, converted)) {
    Log::Error(std::string(TypeName()) + "." + op->name + " takes " + OpArgKindName(op->arg));
    return false;
  }
  return world().Guarded(*this, op->name, [&] { op->run(*this, converted); });
}

void Component::Invoke(std::string_view name, float delaySeconds) {
  InvokeRepeating(name, delaySeconds, 0.0f);
}

void Component::InvokeRepeating(std::string_view name, float delaySeconds, float repeatSeconds) {
  // Checked now, so a misspelt name is logged at the call and nothing is scheduled.
  if (Operations().Find(name) == nullptr) {
    Log::Error(std::string("Trying to Invoke method: ") + TypeName() + "." + std::string(name) +
               " couldn't be called.");
    return;
  }
  world().scheduler().Invoke(*this, name, delaySeconds, repeatSeconds, world().time().time);
}

void Component::CancelInvoke() {
  world().scheduler().CancelInvoke(*this, "");
}
void Component::CancelInvoke(std::string_view name) {
  // An empty name is what the overload above passes to cancel everything, so here it is ignored.
  if (!name.empty()) {
    world().scheduler().CancelInvoke(*this, name);
  }
}
bool Component::IsInvoking(std::string_view name) const {
  return world().scheduler().IsInvoking(*this, name);
}

RoutineId Component::StartRoutine(Routine routine, std::string name) {
  // An inactive owner gets the same refusal as a missing one, and the returned 0 means that
  // nothing started.
  if (owner_ == nullptr || !owner_->ActiveInHierarchy()) {
    Log::Error(std::string("Routine of ") + TypeName() + " couldn't be started because the object '" +
               (owner_ != nullptr ? owner_->Name() : std::string()) + "' is inactive");
    return 0;
  }
  const TimeState& t = world().time();
  return world().scheduler().Start(*this, std::move(routine), std::move(name), t.time, t.unscaledTime,
                                   t.frameCount);
}

bool Component::StartRoutine(std::string_view operationName) {
  const OperationInfo* op = Operations().Find(operationName);
  // An operation that exists but is not marked as a routine is refused too.
  if (op == nullptr || !op->isRoutine) {
    Log::Error(std::string("Routine '") + std::string(operationName) +
               "' couldn't be started: " + TypeName() + " has no such routine");
    return false;
  }
  return world().Guarded(*this, op->name, [&] { op->run(*this, {}); });
}

void Component::StopRoutine(RoutineId id) {
  world().scheduler().Stop(id);
}
void Component::StopRoutine(std::string_view name) {
  // Keeps an empty name from acting as StopAllRoutines, which passes one to the same Stop.
  if (!name.empty()) {
    world().scheduler().Stop(*this, name);
  }
}
void Component::StopAllRoutines() {
  world().scheduler().Stop(*this, "");
}

}  // namespace rv
