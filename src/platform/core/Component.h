#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Object.h"
#include "platform/core/Operation.h"
#include "platform/core/RequiredFields.h"
#include "platform/core/Routine.h"

namespace rv {

class Collider;
class GameObject;
class Transform;
class World;

/// A behaviour attached to a scene object. The engine calls, in this order over its life:
///   Awake      when it is created on an active object (or when its object first becomes active)
///   OnEnable   after Awake and whenever it or its object becomes active again
///   Start      once, before its first frame, in creation order
///   FixedUpdate every physics step; Update every frame; LateUpdate after every frame's routines
///   OnTriggerEnter when a collider enters a trigger on its object
///   OnDisable  when it or its object is deactivated, and before OnDestroy
///   OnDestroy  when it is destroyed (by code or by a scene load)
/// Exceptions thrown from a call are caught at the engine, logged as errors and the call is made
/// again next frame (a failed Start is retried), so a scene set up wrongly never brings the game down.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  virtual const char* TypeName() const = 0;
  /// A copy for Instantiate; nullptr when the type cannot be copied.
  virtual std::unique_ptr<Component> Clone() const = 0;
  virtual const OperationTable& Operations() const = 0;
  /// The scene fields this component's type cannot do without (`DescribeRequired`).
  virtual const RequiredFieldTable& RequiredFields() const = 0;
  /// Adds to `faults` what is wrong with how the scene wired this component: each required field left
  /// unset ("OBJECT: TYPE.FIELD is not set"). Types that wire by name (a button) check those names too.
  virtual void CheckWiring(std::vector<std::string>& faults) const;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool Started() const { return started_; }
  bool Destroyed() const { return destroyPending_ || !Alive(); }

  /// Runs a public operation by name; logs an error and returns false when it has none of that name
  /// or the argument does not fit.
  bool CallOperation(std::string_view name, const OpArg& arg = {});

  /// Runs operation `name` after `delaySeconds` of game time (standing still while time scale is 0).
  void Invoke(std::string_view name, float delaySeconds);
  void InvokeRepeating(std::string_view name, float delaySeconds, float repeatSeconds);
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking(std::string_view name) const;

  /// Runs the routine at once up to its first wait; it goes on in later frames while this component's
  /// object stays active.
  RoutineId StartRoutine(Routine routine, std::string name = {});
  /// Starts the routine operation of that name; false (and an error logged) when there is none.
  bool StartRoutine(std::string_view operationName);
  void StopRoutine(RoutineId id);
  void StopRoutine(std::string_view name);
  void StopAllRoutines();

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // A type that leaves one of these three as it is learns so on its first call, and the world stops
  // calling it for that phase (most components take part in one phase or none).
  virtual void Update() { idlePhases_ |= kIdleUpdate; }
  virtual void FixedUpdate() { idlePhases_ |= kIdleFixedUpdate; }
  virtual void LateUpdate() { idlePhases_ |= kIdleLateUpdate; }
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  /// The phases of the three above that a type leaves as they are, seen from its declarations
  /// (RV_COMPONENT fills it in): known when it joins the world, so that the world never visits it in
  /// them, not even once to learn so, nor every frame while its object is switched off.
  virtual std::uint8_t DeclaredIdlePhases() const { return 0; }
  template <class U, class F, class L>
  static constexpr std::uint8_t IdlePhasesOf() {
    using Inherited = void (Component::*)();
    return static_cast<std::uint8_t>((std::is_same_v<U, Inherited> ? kIdleUpdate : 0) |
                                     (std::is_same_v<F, Inherited> ? kIdleFixedUpdate : 0) |
                                     (std::is_same_v<L, Inherited> ? kIdleLateUpdate : 0));
  }

 private:
  friend class World;
  friend class GameObject;

  GameObject* owner_ = nullptr;
  std::uint64_t serial_ = 0;  // creation order across the whole run
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyPending_ = false;
  bool startQueued_ = false;
  bool finished_ = false;  // OnDisable/OnDestroy already told
  static constexpr std::uint8_t kIdleUpdate = 1;
  static constexpr std::uint8_t kIdleFixedUpdate = 2;
  static constexpr std::uint8_t kIdleLateUpdate = 4;
  std::uint8_t idlePhases_ = 0;  // the phases this component's type does nothing in
};

/// Declares the engine-facing part of a component type: its registry name (as scripts, `print scene`
/// and logs spell it), its copy for Instantiate, its table of public operations (from
/// `DescribeOperations`) and of required scene fields (from `DescribeRequired`). The registry name is
/// kept apart from the C++ name so that a class can be renamed without changing what scripts and logs
/// see.
#define RV_COMPONENT_NAMED(Type, Name)                      \
 public:                                                    \
  static constexpr const char* kTypeName = Name;            \
  const char* TypeName() const override {                   \
    return kTypeName;                                       \
  }                                                         \
  std::unique_ptr<::rv::Component> Clone() const override { \
    if constexpr (std::is_copy_constructible_v<Type>) {     \
      return std::make_unique<Type>(*this);                 \
    } else {                                                \
      return nullptr;                                       \
    }                                                       \
  }                                                         \
  const ::rv::OperationTable& Operations() const override { \
    return ::rv::OperationTableFor<Type>();                 \
  }                                                         \
  const ::rv::RequiredFieldTable& RequiredFields() const    \
      override {                                            \
    return ::rv::RequiredFieldTableFor<Type>();             \
  }                                                         \
                                                            \
 protected:                                                 \
  std::uint8_t DeclaredIdlePhases() const override {        \
    return IdlePhasesOf<decltype(&Type::Update),            \
                        decltype(&Type::FixedUpdate),       \
                        decltype(&Type::LateUpdate)>();     \
  }                                                         \
                                                            \
 private:                                                   \
  inline static const bool rvComponentRegistered_ = ::rv::ComponentRegistry::Add(Name, #Type);

/// A component type whose registry name is its class name.
#define RV_COMPONENT(Type) RV_COMPONENT_NAMED(Type, #Type)

}  // namespace rv

#include "platform/core/GameObject.h"

namespace rv {

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}

template <class T>
void Ops<T>::Add(std::string name, Routine (T::*method)()) {
  std::string routineName = name;
  table_.Add({std::move(name), OpArgKind::None, true, [method, routineName](Component& c, const OpArg&) {
                T& self = static_cast<T&>(c);
                self.StartRoutine((self.*method)(), routineName);
              }});
}

}  // namespace rv
