#pragma once

#include <cstdint>
#include <memory>

namespace rv {

/// Base of everything that lives in a scene (objects and components). It carries the token that
/// `Ref` watches, so that a reference to something destroyed tests as gone instead of dangling.
class Object {
 public:
  Object() : life_(std::make_shared<char>(0)), instanceId_(NextId()) {}
  // A copy is a new thing with its own life; it does not inherit the original's references.
  Object(const Object&) : Object() {}
  // Assigning keeps this object's own life and id, so self-assignment is harmless too.
  Object& operator=(const Object&) { return *this; }  // NOLINT(bugprone-unhandled-self-assignment)
  virtual ~Object() = default;

  std::uint64_t InstanceId() const { return instanceId_; }

 protected:
  /// Called once when the object is destroyed: every Ref to it tests as gone from now on.
  void EndLife() { life_.reset(); }
  bool Alive() const { return life_ != nullptr; }

 private:
  template <class T>
  friend class Ref;
  static std::uint64_t NextId() {
    static std::uint64_t next = 1;
    return next++;
  }

  std::shared_ptr<char> life_;
  std::uint64_t instanceId_;
};

}  // namespace rv
