#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace rv {

class Collider;
class Scheduler;
struct TimeState;

/// Every live scene object, the lookups over them, and the lifecycle calls of their components.
/// Lookups by name, tag and type are indexed, so that components can run them several times a frame.
class World {
 public:
  World(Scheduler& scheduler, const TimeState& time);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  /// A new active root object (or a child of `parent`).
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  /// A copy of `original` with its children and components; the copies' Awake runs after every field
  /// was copied. Refs inside the copy still point where the original's did.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  /// Marks for destruction at the end of this frame; the object and its children are gone from then on.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  /// Keeps a root object (or the root of this object) alive across scene loads.
  void KeepAcrossLoads(GameObject* object);

  /// The first active object of that name (in creation order).
  GameObject* FindByName(std::string_view name) const;
  /// The first object of that name, active or not; what scripts and tests use.
  GameObject* FindByNameIncludingInactive(std::string_view name) const;
  /// The first active object with that tag.
  GameObject* FindByTag(std::string_view tag) const;
  std::vector<GameObject*> FindAllByTag(std::string_view tag) const;

  /// The first component of type T (or derived from it) on an active object, in creation order.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) {
    for (Component* c : TypeList(typeid(T), &MatchesType<T>)) {
      if (Findable(*c, includeInactive)) {
        return static_cast<T*>(c);
      }
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Component* c : TypeList(typeid(T), &MatchesType<T>)) {
      if (Findable(*c, includeInactive)) {
        out.push_back(static_cast<T*>(c));
      }
    }
    return out;
  }

  /// Every live object in creation order (including those marked for destruction this frame).
  const std::vector<GameObject*>& Objects() const { return objects_; }
  std::size_t ObjectCount() const { return objects_.size(); }
  Scheduler& scheduler() const { return scheduler_; }
  const TimeState& time() const { return time_; }

  // --- used by the engine's frame loop ---------------------------------------------------------
  /// While building, Awake and OnEnable wait until EndBuild, so that a scene's fields are all set
  /// before any component wakes. Nested builds are allowed.
  void BeginBuild();
  void EndBuild();
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  /// The trigger-entered call on the trigger's object and on the entering collider's object.
  void RaiseTriggerEnter(Collider& trigger, Collider& other);
  /// Destroys everything marked for destruction.
  void Sweep();
  /// Logs how many more times each failing step failed since its last line, once a second of real
  /// time per step, and forgets a step that has not failed for a second.
  void ReportRepeatedFailures();
  /// Destroys every object not kept across loads, at once.
  void UnloadScene();
  /// Destroys everything, kept objects included.
  void Clear();

  // --- used by GameObject and Component ---------------------------------------------------------
  void OnComponentAttached(Component& c);
  void OnActivationChanged(GameObject& object, bool nowActive);
  void OnComponentEnabledChanged(Component& c);
  void OnNameChanged(GameObject& object, const std::string& oldName);
  void OnTagChanged(GameObject& object, const std::string& oldTag);
  /// Runs f on c, catching and logging anything it throws; returns false when it threw.
  template <class F>
  bool Guarded(Component& c, std::string_view what, F&& f);

 private:
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameIndex = std::unordered_map<std::string, std::vector<GameObject*>, StringHash, std::equal_to<>>;
  using Matcher = bool (*)(Component*);
  template <class T>
  static bool MatchesType(Component* c) {
    return dynamic_cast<T*>(c) != nullptr;
  }
  struct TypeEntry {
    Matcher match;
    std::vector<Component*> items;
  };

  const std::vector<Component*>& TypeList(std::type_index type, Matcher match);
  static bool Findable(const Component& c, bool includeInactive);
  void Wake(Component& c);
  void QueueStart(Component& c);
  void FinishComponent(Component& c);
  void FinishObject(GameObject& object);
  /// Queues what a sweep would otherwise leave behind: objects moved under a destroyed parent during
  /// the sweep, and objects marked with their parent but moved out of its tree before it.
  void QueueStragglers();
  void ReleaseDestroyed();
  void CollectSubtree(GameObject* object, std::vector<GameObject*>& out);
  template <class Index>
  static void IndexAdd(Index& index, const std::string& key, GameObject* object);
  template <class Index>
  static void IndexRemove(Index& index, const std::string& key, GameObject* object);
  static GameObject* FirstFound(const NameIndex& index, std::string_view key, bool includeInactive);
  void LogCallFailure(const Component& c, std::string_view what, const char* error);
  GameObject* CopyTree(const GameObject& original, Transform* parent);

  Scheduler& scheduler_;
  const TimeState& time_;
  std::vector<std::unique_ptr<GameObject>> owned_;
  std::vector<GameObject*> objects_;
  std::vector<Component*> components_;  // creation order; compacted by Sweep
  // Per phase (FixedUpdate, Update, LateUpdate): the components in creation order that have not yet
  // shown they do nothing in it, rebuilt from components_ when stale.
  struct PhaseList {
    std::vector<Component*> items;
    bool stale = true;
  };
  std::array<PhaseList, 3> phases_;
  std::uint64_t releases_ = 0;  // how often destroyed components were freed
  template <class F>
  void RunPhase(PhaseList& phase, std::uint8_t idleBit, std::string_view what, F&& call);
  std::vector<Component*> startQueue_;
  std::vector<Component*> awakeQueue_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  NameIndex byName_;
  NameIndex byTag_;
  std::unordered_map<std::type_index, TypeEntry> byType_;
  // The types looked up lately, by the address of their name (one per type in a program): a hit
  // spares hashing the name, which a look-up by type_index does every time. Entries of byType_ are
  // never erased and its nodes never move, so the pointers stay good.
  struct RecentType {
    const char* name = nullptr;
    TypeEntry* entry = nullptr;
  };
  std::array<RecentType, 16> recentTypes_{};
  std::size_t nextRecentType_ = 0;
  // A step that fails (component, step, message): the first failure is logged in full, the ones
  // after it are counted here and reported by ReportRepeatedFailures.
  struct RepeatedFailure {
    std::string line;  // "Update of T on 'O' failed", fixed at the first failure
    std::string error;
    double reportedAt = 0;  // real time of the last line written for it
    double failedAt = 0;    // real time of its last failure
    int unreported = 0;
  };
  std::unordered_map<std::string, RepeatedFailure> failures_;
  std::uint64_t nextSerial_ = 1;
  int buildDepth_ = 0;
};

template <class F>
bool World::Guarded(Component& c, std::string_view what, F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    LogCallFailure(c, what, e.what());
  } catch (...) {
    LogCallFailure(c, what, "unknown error");
  }
  return false;
}

}  // namespace rv
