#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace rv {

class Component;
class World;

/// A scene object: a name, a tag, a layer, an active flag, a transform and components.
/// Created and destroyed only through its World (or the free functions of World.h).
class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool ActiveSelf() const { return activeSelf_; }
  /// Active itself and every parent active.
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return world_; }
  bool KeptAcrossLoads() const;
  bool DestroyPending() const { return destroyPending_; }
  /// Position in creation order across the run (earlier objects have smaller numbers).
  std::uint64_t Serial() const { return serial_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    // Components are looked up every frame by the same few types: the answer is kept until the
    // list changes (a component added or taken off). A kept one destroyed since sends the search
    // round again; one that was not there cannot have come without a change of the list.
    const std::type_info* type = &typeid(T);
    for (Lookup& l : lookups_) {
      if (l.type == type) {
        if (l.component == nullptr || !IsGoing(*l.component)) {
          return static_cast<T*>(l.found);
        }
        auto [component, found] = Search<T>();
        l = {type, component, found};
        return found;
      }
    }
    auto [component, found] = Search<T>();
    lookups_.push_back({type, component, found});
    return found;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (T* t = dynamic_cast<T*>(c.get()); t != nullptr && !IsGoing(*c)) {
        out.push_back(t);
      }
    }
    return out;
  }
  /// On this object or the nearest parent that has one.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t != nullptr; t = t->Parent()) {
      if (T* found = t->gameObject().GetComponent<T>()) {
        return found;
      }
    }
    return nullptr;
  }
  /// On this object or a descendant, depth first; inactive descendants only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) {
      return nullptr;
    }
    if (T* found = GetComponent<T>()) {
      return found;
    }
    for (const Transform* child : transform_.Children()) {
      if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) {
        return found;
      }
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class World;
  friend class Transform;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) {
      return;
    }
    for (T* t : GetComponents<T>()) {
      out.push_back(t);
    }
    for (const Transform* child : transform_.Children()) {
      child->gameObject().CollectInChildren(out, includeInactive);
    }
  }

  // A kept answer of GetComponent: the component found as a Component and as the type asked for.
  struct Lookup {
    const std::type_info* type;
    Component* component;
    void* found;
  };

  template <class T>
  std::pair<Component*, T*> Search() const {
    for (const auto& c : components_) {
      if constexpr (std::is_final_v<T>) {
        // Nothing derives from a final type: comparing the exact type is the whole test, and far
        // cheaper than a cast that walks each other component's bases.
        if (IsExactly(*c, typeid(T)) && !IsGoing(*c)) {
          return {c.get(), static_cast<T*>(c.get())};
        }
      } else if (T* t = dynamic_cast<T*>(c.get()); t != nullptr && !IsGoing(*c)) {
        return {c.get(), t};
      }
    }
    return {nullptr, nullptr};
  }

  static bool IsGoing(const Component& c);
  // `c`'s own type is `type`; out of line, where Component is complete (clang wants it so).
  static bool IsExactly(const Component& c, const std::type_info& type);
  void Attach(std::unique_ptr<Component> component);
  void OnParentChanged();
  void RefreshActiveInHierarchy();

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool kept_ = false;
  bool destroyPending_ = false;
  bool finished_ = false;
  std::uint64_t serial_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  // Emptied whenever components_ changes.
  mutable std::vector<Lookup> lookups_;
};

}  // namespace rv
