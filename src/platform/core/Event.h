#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace rv {

using SubscriptionId = std::uint64_t;

/// A notification with subscribers, told in subscription order on the main thread.
/// A subscriber withdrawn while the event is being told is not told afterwards; one that subscribes
/// while it is being told hears the next telling.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  SubscriptionId Subscribe(Handler handler) {
    SubscriptionId id = nextId_++;
    subscribers_.push_back({id, std::move(handler), true});
    return id;
  }

  void Withdraw(SubscriptionId id) {
    for (auto& s : subscribers_) {
      if (s.id == id) {
        s.live = false;
      }
    }
    if (telling_ == 0) {
      Compact();
    }
  }

  void Invoke(Args... args) {
    // A handler that throws must not leave the list marked as being told for good.
    struct Telling {
      Event& e;
      explicit Telling(Event& ev) : e(ev) { ++e.telling_; }
      ~Telling() {
        if (--e.telling_ == 0) {
          e.Compact();
        }
      }
      Telling(const Telling&) = delete;
      Telling& operator=(const Telling&) = delete;
    } telling(*this);
    std::size_t n = subscribers_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (subscribers_[i].live) {
        // Copy: the handler may withdraw itself, and a subscribe may grow the list.
        Handler h = subscribers_[i].handler;
        h(args...);
      }
    }
  }

  std::size_t Count() const {
    return static_cast<std::size_t>(
        std::count_if(subscribers_.begin(), subscribers_.end(), [](const auto& s) { return s.live; }));
  }
  void Clear() {
    for (auto& s : subscribers_) {
      s.live = false;
    }
    if (telling_ == 0) {
      Compact();
    }
  }

 private:
  struct Subscriber {
    SubscriptionId id;
    Handler handler;
    bool live;
  };
  void Compact() {
    subscribers_.erase(
        std::remove_if(subscribers_.begin(), subscribers_.end(), [](const Subscriber& s) { return !s.live; }),
        subscribers_.end());
  }

  std::vector<Subscriber> subscribers_;
  SubscriptionId nextId_ = 1;
  int telling_ = 0;
};

}  // namespace rv
