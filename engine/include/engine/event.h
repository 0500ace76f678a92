#pragma once
// Multicast events with subscribe and unsubscribe.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = uint64_t;

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  /// Adds a listener; the id removes it again.
  ListenerId Subscribe(Listener listener) {
    const ListenerId id = ++lastId_;
    listeners_.push_back({id, std::move(listener)});
    return id;
  }
  void Unsubscribe(ListenerId id) {
    for (auto& entry : listeners_)
      if (entry.id == id) entry.listener = nullptr;  // removed lazily so Invoke may unsubscribe safely
    if (invoking_ == 0) Compact();
  }
  void Clear() {
    for (auto& entry : listeners_) entry.listener = nullptr;
    if (invoking_ == 0) Compact();
  }
  bool HasListeners() const {
    for (const auto& entry : listeners_)
      if (entry.listener) return true;
    return false;
  }
  /// Calls the listeners in subscription order; listeners added during the call are not called.
  void Invoke(Args... args) {
    ++invoking_;
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) {
      Listener listener = listeners_[i].listener;  // copy: a listener may unsubscribe itself
      if (listener) listener(args...);
    }
    if (--invoking_ == 0) Compact();
  }
  /// Invokes only when there is a listener (the game's "raised only when it has listeners").
  void operator()(Args... args) {
    if (HasListeners()) Invoke(args...);
  }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
  };
  void Compact() {
    std::erase_if(listeners_, [](const Entry& e) { return !e.listener; });
  }
  std::vector<Entry> listeners_;
  ListenerId lastId_ = 0;
  int invoking_ = 0;
};

}  // namespace engine
