/*
 * Owns the game objects and takes their components through life: attach, Awake, OnEnable, Start,
 * the frame phases, OnDisable, OnDestroy. A component attached to an active object wakes at once
 * or, inside a build, at the outermost EndBuild(), and starts at a later RunStarts(). Destroy()
 * only marks and queues; Sweep() runs the closing callbacks and then frees memory. The flags
 * awoken_, started_, destroyPending_ and finished_ carry this state between the methods. The name,
 * tag, type and phase lists hold plain pointers, so they must not outlive what they point to.
 */
#include "platform/core/World.h"

#include <algorithm>

#include "platform/core/Collider.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"

namespace rv {

World::World(Scheduler& scheduler, const TimeState& time) : scheduler_(scheduler), time_(time) {}

World::~World() {
  Clear();
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* object = owned.get();
  // Needed before indexing, because IndexAdd sorts by serial.
  object->serial_ = nextSerial_++;
  owned_.push_back(std::move(owned));
  objects_.push_back(object);
  IndexAdd(byName_, object->name_, object);
  IndexAdd(byTag_, object->tag_, object);
  if (parent != nullptr) {
    object->transform_.SetParent(parent, false);
    if (parent->gameObject().finished_) {
      // Made under an object that is being destroyed (from its OnDestroy): it goes with its parent.
      object->destroyPending_ = true;
      // The running FinishObject() collected its subtree before this object existed. Setting
      // finished_ here lets ReleaseDestroyed() free it, and makes components attached to it stay
      // asleep.
      object->finished_ = true;
    }
  }
  return object;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  BeginBuild();
  // Built apart and placed afterwards: a copy placed inside the tree it copies (a spawner making a
  // child copy of itself) would otherwise be walked as part of the original and copied again, forever.
  GameObject* copy = CopyTree(original, nullptr);
  if (parent != nullptr) {
    // Placed before EndBuild(), so that each Awake already sees the whole copy under its final
    // parent.
    copy->transform_.SetParent(parent, false);
  }
  EndBuild();
  return copy;
}

GameObject* World::CopyTree(const GameObject& original, Transform* parent) {
  GameObject* copy = CreateObject(original.name_, parent);
  copy->SetTag(original.tag_);
  copy->layer_ = original.layer_;
  copy->transform_.SetLocalPosition(original.transform_.LocalPosition());
  copy->transform_.SetLocalRotation(original.transform_.LocalRotation());
  copy->transform_.SetLocalScale(original.transform_.LocalScale());
  for (const auto& c : original.components_) {
    if (c->destroyPending_) {
      continue;
    }
    std::unique_ptr<Component> clone = c->Clone();
    if (!clone) {
      Log::Error(std::string("Instantiate: ") + c->TypeName() + " on '" + original.name_ +
                 "' cannot be copied");
      continue;
    }
    copy->Attach(std::move(clone));
  }
  for (const Transform* child : original.transform_.Children()) {
    CopyTree(child->gameObject(), &copy->transform_);
  }
  copy->SetActive(original.activeSelf_);
  return copy;
}

void World::Destroy(GameObject* object) {
  if (object == nullptr || object->destroyPending_) {
    return;
  }
  std::vector<GameObject*> subtree;
  CollectSubtree(object, subtree);
  // Marked at once, so lookups by name or tag skip the whole subtree from now on. Only the top is
  // queued, since FinishObject() collects the subtree again.
  for (GameObject* o : subtree) {
    o->destroyPending_ = true;
    for (auto& c : o->components_) {
      c->destroyPending_ = true;
    }
  }
  destroyQueue_.emplace_back(object);
}

void World::Destroy(Component* component) {
  if (component == nullptr || component->destroyPending_) {
    return;
  }
  component->destroyPending_ = true;
  componentDestroyQueue_.emplace_back(component);
}

void World::KeepAcrossLoads(GameObject* object) {
  if (object == nullptr) {
    return;
  }
  // UnloadScene() looks at roots only, so the mark goes on the root and keeps the whole tree.
  object->transform_.Root()->gameObject().kept_ = true;
}

GameObject* World::FirstFound(const NameIndex& index, std::string_view key, bool includeInactive) {
  auto it = index.find(key);
  if (it == index.end()) {
    return nullptr;
  }
  for (GameObject* o : it->second) {
    if (!o->destroyPending_ && (includeInactive || o->activeInHierarchy_)) {
      return o;
    }
  }
  return nullptr;
}

GameObject* World::FindByName(std::string_view name) const {
  return FirstFound(byName_, name, false);
}

GameObject* World::FindByNameIncludingInactive(std::string_view name) const {
  return FirstFound(byName_, name, true);
}

GameObject* World::FindByTag(std::string_view tag) const {
  return FirstFound(byTag_, tag, false);
}

std::vector<GameObject*> World::FindAllByTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  auto it = byTag_.find(tag);
  if (it != byTag_.end()) {
    for (GameObject* o : it->second) {
      if (!o->destroyPending_ && o->activeInHierarchy_) {
        out.push_back(o);
      }
    }
  }
  return out;
}

// The returned list is live: attaching a matching component appends to it, which can invalidate
// the iterators of a caller still walking it. It also holds marked and inactive components, which
// Findable() sifts out.
const std::vector<Component*>& World::TypeList(std::type_index type, Matcher match) {
  const char* name = type.name();
  for (const RecentType& recent : recentTypes_) {
    if (recent.name == name) {
      return recent.entry->items;
    }
  }
  auto it = byType_.find(type);
  if (it == byType_.end()) {
    // First lookup of this type: one scan, then the list is kept up to date as components come and go.
    TypeEntry entry{match, {}};
    for (Component* c : components_) {
      if (match(c)) {
        entry.items.push_back(c);
      }
    }
    it = byType_.emplace(type, std::move(entry)).first;
  }
  // A small ring: each new lookup overwrites the oldest slot. It keeps pointers into byType_, so
  // that map must not move its entries when it grows.
  recentTypes_[nextRecentType_] = {name, &it->second};
  nextRecentType_ = (nextRecentType_ + 1) % recentTypes_.size();
  return it->second.items;
}

bool World::Findable(const Component& c, bool includeInactive) {
  return !c.destroyPending_ && (includeInactive || c.owner_->activeInHierarchy_);
}

void World::BeginBuild() {
  ++buildDepth_;
}

void World::EndBuild() {
  // Builds nest: at depth 2 this only counts down to 1, and the components wake when it reaches 0.
  // A call without a matching BeginBuild() does nothing.
  if (buildDepth_ == 0 || --buildDepth_ > 0) {
    return;
  }
  // Waking may create components (which wake at once now); walk by index over a moved-out list.
  std::vector<Component*> queue = std::move(awakeQueue_);
  awakeQueue_.clear();
  for (Component* c : queue) {
    // Those on inactive objects are dropped here; OnActivationChanged() wakes them when their
    // object becomes active.
    if (!c->destroyPending_ && c->owner_->activeInHierarchy_) {
      Wake(*c);
    }
  }
}

void World::Wake(Component& c) {
  if (c.awoken_ || c.destroyPending_) {
    return;
  }
  // Set before the call, so that an Awake which turns its own object off and on cannot wake the
  // component twice.
  c.awoken_ = true;
  Guarded(c, "Awake", [&] { c.Awake(); });
  if (c.enabled_ && c.owner_->activeInHierarchy_ && !c.destroyPending_) {
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
  }
  // Queued even when disabled: RunStarts() drops it then, and enabling it queues it again.
  QueueStart(c);
}

void World::QueueStart(Component& c) {
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

void World::RunStarts() {
  if (startQueue_.empty()) {
    return;
  }
  std::vector<Component*> queue = std::move(startQueue_);
  startQueue_.clear();
  // Serials grow with each attachment, so Start runs in that order, whatever order the components
  // woke in. Starts queued from here on wait for the next call.
  std::sort(queue.begin(), queue.end(),
            [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
  std::vector<Component*> retry;
  for (Component* c : queue) {
    c->startQueued_ = false;
    if (c->started_ || c->destroyPending_ || !c->awoken_ || !c->enabled_ || !c->owner_->activeInHierarchy_) {
      // Not eligible now; becoming active or enabled queues it again.
      continue;
    }
    // Set before the call, because QueueStart() ignores started components: a Start that toggles
    // its own component cannot queue itself again.
    c->started_ = true;
    if (!Guarded(*c, "Start", [&] { c->Start(); })) {
      // A start-up step that failed (a scene set up wrongly) is tried again next frame.
      c->started_ = false;
      retry.push_back(c);
    }
  }
  for (Component* c : retry) {
    QueueStart(*c);
  }
}

namespace {

bool Runs(const Component& c) {
  return c.Started() && c.Enabled() && !c.Destroyed() && c.gameObject().ActiveInHierarchy();
}

}  // namespace

// Calls one frame method on the components that may need it. A component whose idle bit is set is
// left out when the list is next rebuilt; the bit can also be set during the call itself, which
// marks the list stale. Each phase has its own list and bit, so a component can drop out of Update
// and still get LateUpdate.
template <class F>
void World::RunPhase(PhaseList& phase, std::uint8_t idleBit, std::string_view what, F&& call) {
  if (phase.stale) {
    phase.items.clear();
    for (Component* c : components_) {
      if ((c->idlePhases_ & idleBit) == 0) {
        phase.items.push_back(c);
      }
    }
    phase.stale = false;
  }
  // Components added during the phase wait for the next one, as they always did; the list itself
  // is only rebuilt between phases.
  const std::uint64_t releases = releases_;
  bool learned = false;
  const std::size_t n = phase.items.size();
  // A callback may cause a Sweep() that frees components in this list. releases_ changes then, and
  // the loop stops before touching another entry; the components left over miss this phase.
  for (std::size_t i = 0; i < n && releases == releases_; ++i) {
    Component* c = phase.items[i];
    if (Runs(*c)) {
      Guarded(*c, what, [&] { call(*c); });
      learned = learned || (c->idlePhases_ & idleBit) != 0;
    }
  }
  if (learned) {
    phase.stale = true;
  }
}

void World::RunFixedUpdate() {
  RunPhase(phases_[0], Component::kIdleFixedUpdate, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
}

void World::RunUpdate() {
  RunPhase(phases_[1], Component::kIdleUpdate, "Update", [](Component& c) { c.Update(); });
}

void World::RunLateUpdate() {
  RunPhase(phases_[2], Component::kIdleLateUpdate, "LateUpdate", [](Component& c) { c.LateUpdate(); });
}

void World::RaiseTriggerEnter(Collider& trigger, Collider& other) {
  auto tell = [](GameObject& object, Collider& with) {
    if (!object.ActiveInHierarchy() || object.DestroyPending()) {
      return;
    }
    // A handler may add or remove components, so the loop walks a copy made of references, and
    // each is tested again right before its call.
    std::vector<Ref<Component>> targets;
    for (const auto& c : object.Components()) {
      targets.emplace_back(c.get());
    }
    for (const Ref<Component>& ref : targets) {
      Component* c = ref.Get();
      if (c != nullptr && Runs(*c) && object.ActiveInHierarchy()) {
        object.world().Guarded(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(with); });
      }
    }
  };
  Ref<Collider> otherRef(&other);
  Ref<Collider> triggerRef(&trigger);
  GameObject& triggerObject = trigger.gameObject();
  GameObject& otherObject = other.gameObject();
  tell(triggerObject, other);
  // The first round of handlers may have freed either collider, which the references show. An
  // object holding both colliders is told only once.
  if (&otherObject != &triggerObject && otherRef && triggerRef) {
    tell(otherObject, trigger);
  }
}

void World::CollectSubtree(GameObject* object, std::vector<GameObject*>& out) {
  out.push_back(object);
  for (Transform* child : object->transform_.Children()) {
    CollectSubtree(&child->gameObject(), out);
  }
}

void World::FinishComponent(Component& c) {
  if (c.finished_) {
    return;
  }
  // Set first, so that a nested call returns at once and OnDestroy cannot run twice.
  c.finished_ = true;
  c.destroyPending_ = true;
  // A component that never woke gets neither callback, and OnDisable goes only to one that is
  // enabled on an active object.
  if (c.awoken_) {
    if (c.enabled_ && c.owner_->activeInHierarchy_) {
      Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
    Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
  }
  scheduler_.CancelInvoke(c, "");
  scheduler_.Stop(c, "");
}

void World::FinishObject(GameObject& object) {
  std::vector<GameObject*> subtree;
  CollectSubtree(&object, subtree);
  for (GameObject* o : subtree) {
    o->destroyPending_ = true;
    // Set before the callbacks, since CreateObject() and OnComponentAttached() test it to
    // recognise additions made by an OnDestroy.
    o->finished_ = true;
    // By index: an OnDestroy may add a component to its own object.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      FinishComponent(*o->components_[i]);
    }
  }
}

void World::Sweep() {
  if (destroyQueue_.empty() && componentDestroyQueue_.empty()) {
    return;
  }
  // OnDestroy may destroy more; keep going until nothing new is marked (bounded, in case of a loop).
  for (int round = 0; round < 64; ++round) {
    // Stragglers are looked for only once both queues are empty, as that scans every object; the
    // loop ends when none turn up.
    if (destroyQueue_.empty() && componentDestroyQueue_.empty()) {
      QueueStragglers();
      if (destroyQueue_.empty()) {
        break;
      }
    }
    // Moved out, so that what the callbacks destroy goes into the fresh queue for the next round.
    std::vector<Ref<Component>> components = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (const Ref<Component>& ref : components) {
      if (Component* c = ref.Get()) {
        FinishComponent(*c);
      }
    }
    std::vector<Ref<GameObject>> objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (const Ref<GameObject>& ref : objects) {
      if (GameObject* o = ref.Get(); o != nullptr && !o->finished_) {
        FinishObject(*o);
      }
    }
  }
  // Memory is freed only after the callbacks, which may therefore still reach other objects on
  // their way out.
  ReleaseDestroyed();
}

void World::QueueStragglers() {
  for (GameObject* o : objects_) {
    if (o->finished_) {
      continue;
    }
    const Transform* parent = o->transform_.Parent();
    // Moved under an object while it was being destroyed, or marked with a parent and then moved out
    // of its tree before the sweep: either way it was meant to go, and would otherwise be left behind
    // pointing at a freed parent, or marked but never destroyed.
    if (o->destroyPending_ || (parent != nullptr && parent->gameObject().finished_)) {
      destroyQueue_.emplace_back(o);
    }
  }
}

void World::ReleaseDestroyed() {
  // Both flags are needed. The test reads the component itself, so the plain pointer lists must be
  // cleaned before the owning lists below free anything.
  auto going = [](const Component* c) { return c->destroyPending_ && c->finished_; };
  components_.erase(std::remove_if(components_.begin(), components_.end(), going), components_.end());
  ++releases_;
  for (PhaseList& phase : phases_) {
    phase.stale = true;
  }
  for (auto& [type, entry] : byType_) {
    entry.items.erase(std::remove_if(entry.items.begin(), entry.items.end(), going), entry.items.end());
  }
  startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), going), startQueue_.end());
  awakeQueue_.erase(std::remove_if(awakeQueue_.begin(), awakeQueue_.end(), going), awakeQueue_.end());

  for (GameObject* o : objects_) {
    if (o->finished_) {
      Transform* parent = o->transform_.Parent();
      // Only the top of a destroyed tree has to leave a living parent; links inside the tree
      // vanish with it.
      if (parent != nullptr && !parent->gameObject().finished_) {
        o->transform_.DetachFromParent();
      }
      // Only reached when the sweep gave up on an endless OnDestroy loop: a living child must not keep
      // a pointer to a parent about to be freed.
      std::vector<Transform*> children = o->transform_.Children();
      for (Transform* child : children) {
        if (!child->gameObject().finished_) {
          child->DetachFromParent();
        }
      }
      IndexRemove(byName_, o->name_, o);
      IndexRemove(byTag_, o->tag_, o);
    } else {
      // A component destroyed on its own: take it off its living object.
      auto& list = o->components_;
      list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& c) { return going(c.get()); }),
                 list.end());
      o->lookups_.clear();
    }
  }
  // objects_ goes before owned_: the test reads each object, which the second erase frees.
  objects_.erase(
      std::remove_if(objects_.begin(), objects_.end(), [](const GameObject* o) { return o->finished_; }),
      objects_.end());
  owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [](const auto& o) { return o->finished_; }),
               owned_.end());
}

// Takes the roots not marked kept_, and their subtrees with them. A kept root that was later moved
// under an unkept one goes too, because only the mark on the root counts.
void World::UnloadScene() {
  std::vector<GameObject*> roots;
  for (GameObject* o : objects_) {
    if (o->transform_.Parent() == nullptr && !o->kept_) {
      roots.push_back(o);
    }
  }
  for (GameObject* o : roots) {
    Destroy(o);
  }
  Sweep();
}

void World::Clear() {
  std::vector<GameObject*> roots;
  for (GameObject* o : objects_) {
    if (o->transform_.Parent() == nullptr) {
      roots.push_back(o);
    }
  }
  for (GameObject* o : roots) {
    Destroy(o);
  }
  Sweep();
}

void World::OnComponentAttached(Component& c) {
  c.serial_ = nextSerial_++;
  if (c.owner_->finished_) {
    // Added to an object that is being destroyed (from its OnDestroy): never wakes, goes with it.
    c.destroyPending_ = true;
    c.finished_ = true;
    return;
  }
  c.idlePhases_ |= c.DeclaredIdlePhases();
  components_.push_back(&c);
  for (PhaseList& phase : phases_) {
    phase.stale = true;
  }
  for (auto& [type, entry] : byType_) {
    if (entry.match(&c)) {
      entry.items.push_back(&c);
    }
  }
  if (buildDepth_ > 0) {
    awakeQueue_.push_back(&c);
  } else if (c.owner_->activeInHierarchy_) {
    Wake(c);
  }
}

void World::OnActivationChanged(GameObject& object, bool nowActive) {
  std::vector<Ref<Component>> targets;
  for (const auto& c : object.components_) {
    targets.emplace_back(c.get());
  }
  for (const Ref<Component>& ref : targets) {
    Component* c = ref.Get();
    if (c == nullptr || c->destroyPending_) {
      continue;
    }
    if (nowActive) {
      if (!c->awoken_) {
        // During a build the waking is left to EndBuild(), which looks at the final active state.
        if (buildDepth_ == 0) {
          Wake(*c);
        }
      } else if (c->enabled_) {
        Guarded(*c, "OnEnable", [&] { c->OnEnable(); });
        // RunStarts() drops inactive components, so one not yet started must be queued again here.
        QueueStart(*c);
      }
    } else {
      if (c->awoken_ && c->enabled_) {
        Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
      }
      // Deactivating an object ends its routines; its delayed calls stay scheduled.
      scheduler_.Stop(*c, "");
    }
  }
}

void World::OnComponentEnabledChanged(Component& c) {
  // Before Awake there is nothing to tell: Wake() reads enabled_ itself. On an inactive object,
  // OnActivationChanged() does so later.
  if (!c.awoken_ || c.destroyPending_ || !c.owner_->activeInHierarchy_) {
    return;
  }
  if (c.enabled_) {
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    QueueStart(c);
  } else {
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
  }
}

void World::OnNameChanged(GameObject& object, const std::string& oldName) {
  // The object already carries its new name, so the old one must be passed in to find its entry.
  IndexRemove(byName_, oldName, &object);
  IndexAdd(byName_, object.name_, &object);
}

void World::OnTagChanged(GameObject& object, const std::string& oldTag) {
  IndexRemove(byTag_, oldTag, &object);
  IndexAdd(byTag_, object.tag_, &object);
}

template <class Index>
void World::IndexAdd(Index& index, const std::string& key, GameObject* object) {
  // An object renamed late still lands by age: serial 5 goes between 3 and 9.
  auto& list = index[key];
  // Keep creation order, so that "the first object named X" is the oldest.
  auto pos = std::upper_bound(list.begin(), list.end(), object, [](const GameObject* a, const GameObject* b) {
    return a->serial_ < b->serial_;
  });
  list.insert(pos, object);
}

template <class Index>
void World::IndexRemove(Index& index, const std::string& key, GameObject* object) {
  auto it = index.find(key);
  if (it == index.end()) {
    return;
  }
  auto& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), object), list.end());
  if (list.empty()) {
    index.erase(it);
  }
}

namespace {

// A second of real time, less a hair: sixty headless frames of 1/60 s add up to a little under 1.
constexpr double kRepeatReportSeconds = 1.0 - 1e-9;

}  // namespace

void World::LogCallFailure(const Component& c, std::string_view what, const char* error) {
  // The key joins serial, method and error text, so two components of the same type and name are
  // counted apart, and a new error on the same component is logged at once.
  std::string key = std::to_string(c.serial_);
  key += '\n';
  key += what;
  key += '\n';
  key += error;
  const double now = time_.unscaledTime;
  auto [it, first] = failures_.try_emplace(std::move(key));
  RepeatedFailure& failure = it->second;
  failure.failedAt = now;
  if (!first) {
    ++failure.unreported;
    return;
  }
  failure.line = std::string(what) + " of " + c.TypeName() + " on '" + c.gameObject().Name() + "' failed";
  failure.error = error;
  failure.reportedAt = now;
  Log::Error(failure.line + ": " + failure.error);
}

void World::ReportRepeatedFailures() {
  if (failures_.empty()) {
    return;
  }
  const double now = time_.unscaledTime;
  for (auto it = failures_.begin(); it != failures_.end();) {
    RepeatedFailure& failure = it->second;
    // A call failing in every frame at 60 frames a second is logged at once, then about once a
    // second with a count near 60.
    if (failure.unreported > 0 && now - failure.reportedAt >= kRepeatReportSeconds) {
      Log::Error(failure.line + " " + std::to_string(failure.unreported) +
                 (failure.unreported == 1 ? " more time: " : " more times: ") + failure.error);
      failure.unreported = 0;
      failure.reportedAt = now;
    }
    // After a second without failing, the entry is forgotten and the next failure counts as new.
    // The count must be zero first, or repeats would go unreported.
    if (failure.unreported == 0 && now - failure.failedAt >= kRepeatReportSeconds) {
      it = failures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace rv
