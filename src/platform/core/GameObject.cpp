/*
 * Applies changes to an object's name, tag, active flag and component list, and tells the World
 * once each has taken effect. Activity in the hierarchy is a cached flag worked out from the
 * object's own flag and its parent's cached one; SetActive and OnParentChanged both refresh it,
 * and a change travels down through the children.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Component.h"
#include "platform/core/World.h"

namespace rv {

GameObject::GameObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetName(std::string name) {
  if (name == name_) {
    return;
  }
  std::string old = std::move(name_);
  name_ = std::move(name);
  world_.OnNameChanged(*this, old);
}

void GameObject::SetTag(std::string tag) {
  if (tag == tag_) {
    return;
  }
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  world_.OnTagChanged(*this, old);
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_) {
    return;
  }
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

// The topmost ancestor decides: a mark on a child counts for nothing while it has a parent.
bool GameObject::KeptAcrossLoads() const {
  const Transform* t = &transform_;
  while (t->Parent() != nullptr) {
    t = t->Parent();
  }
  return t->gameObject().kept_;
}

bool GameObject::IsGoing(const Component& c) {
  return c.Destroyed();
}

bool GameObject::IsExactly(const Component& c, const std::type_info& type) {
  return typeid(c) == type;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  // A remembered miss would otherwise hide the new component from GetComponent, even in callbacks
  // run by the call below.
  lookups_.clear();
  world_.OnComponentAttached(c);
}

void GameObject::OnParentChanged() {
  RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.Parent();
  bool now = activeSelf_ && (parent == nullptr || parent->gameObject().activeInHierarchy_);
  // Children depend on this object only through the cached flag, so if it stays the same the whole
  // subtree does too.
  if (now == activeInHierarchy_) {
    return;
  }
  activeInHierarchy_ = now;
  world_.OnActivationChanged(*this, now);
  // A callback above may have reparented or destroyed children; walk a copy.
  std::vector<Transform*> children = transform_.Children();
  for (Transform* child : children) {
    child->gameObject().RefreshActiveInHierarchy();
  }
}

}  // namespace rv
