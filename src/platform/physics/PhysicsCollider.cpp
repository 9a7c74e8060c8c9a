#include "platform/physics/PhysicsCollider.h"

#include "platform/physics/PhysicsWorld_local.h"

namespace rv {

void PhysicsCollider::OnEnable() {
  physics_.value = PhysicsWorld::For(*this);
  if (physics_.value) {
    physics_.value->AddCollider(*this);
  }
}

void PhysicsCollider::OnDisable() {
  if (physics_.value) {
    physics_.value->RemoveCollider(*this);
    physics_.value.reset();
  }
}

Rigidbody* PhysicsCollider::AttachedRigidbody() const {
  physics::ColliderRecord* record = record_.value;
  if (record == nullptr) {
    return nullptr;
  }
  if (PhysicsWorld* world = PhysicsWorld::Existing()) {
    // Added since the last step: resolve now, so that the answer holds before the first step.
    world->ResolveIfDirty();
  }
  return record->body != nullptr ? record->body->rigidbody : nullptr;
}

}  // namespace rv
