#pragma once
// Timed sequences: C++20 coroutines owned by components and resumed by the world once per frame.
//
//   engine::Sequence Blink() {
//     for (;;) { Toggle(); co_await engine::WaitSeconds(0.5); }
//   }
//   StartSequence(Blink());
//
// A sequence runs synchronously up to its first wait when started. Every wait lasts at least until
// the next frame. Write sequences as member functions (or free functions taking what they need by
// value): a coroutine lambda's captures die with the lambda object.
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/compat.h"

namespace engine {

class Sequence;

/// What a suspended sequence waits for.
struct SequenceWait {
  enum class Kind { None, NextFrame, GameSeconds, RealSeconds, Until, Child };
  Kind kind = Kind::None;
  double seconds = 0;               // GameSeconds / RealSeconds: length of the wait
  std::function<bool()> condition;  // Until
};

class Sequence {
 public:
  struct promise_type {
    SequenceWait wait;
    coro::coroutine_handle<promise_type> child;  // a nested sequence awaited by this one
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence() = default;
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Reset(); }

  /// Gives up ownership of the coroutine frame (the world's runner takes it).
  Handle Release() { return std::exchange(handle_, {}); }
  bool Valid() const { return static_cast<bool>(handle_); }

  /// Awaiting a sequence runs it as a nested step: the outer one resumes when it has finished.
  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    void await_suspend(Handle parent) noexcept {
      parent.promise().wait = {SequenceWait::Kind::Child, 0, {}};
      parent.promise().child = child;
    }
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() && { return Awaiter{Release()}; }

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  SequenceWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

/// Resume on the next frame.
inline detail::WaitAwaiter NextFrame() { return {{SequenceWait::Kind::NextFrame, 0, {}}}; }
/// Resume after this many seconds of game time (scaled by the time scale; stands still at scale 0).
inline detail::WaitAwaiter WaitSeconds(double seconds) { return {{SequenceWait::Kind::GameSeconds, seconds, {}}}; }
/// Resume after this many seconds of real time (ignores the time scale).
inline detail::WaitAwaiter WaitRealSeconds(double seconds) { return {{SequenceWait::Kind::RealSeconds, seconds, {}}}; }
/// Resume on the first frame (after this one) on which the condition holds.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {{SequenceWait::Kind::Until, 0, std::move(condition)}};
}

/// Identifies one started sequence; stopping a finished or unknown one does nothing.
struct SequenceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const SequenceHandle&) const = default;
};

}  // namespace engine
