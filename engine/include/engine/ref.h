#pragma once
// Checked handles: a Ref to a scene object or component tests false once its target is destroyed.
#include <cassert>
#include <memory>
#include <type_traits>

namespace engine {

/// Shared liveness flag of one engine object; cleared at the end of the frame it is destroyed in.
struct Lifetime {
  bool alive = true;
};

/// Base of everything a Ref can point at (scene objects and components).
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { life_->alive = false; }

  bool IsAlive() const { return life_->alive; }
  const std::shared_ptr<Lifetime>& lifetime() const { return life_; }

 private:
  std::shared_ptr<Lifetime> life_ = std::make_shared<Lifetime>();
};

/// A weak handle. Holding one never keeps the target alive; test it before use.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) life_ = static_cast<const Object*>(target)->lifetime();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.get()) {
    if (ptr_) life_ = static_cast<const Object*>(ptr_)->lifetime();
  }

  /// True while the target lives (destroyed objects test false from the end of their frame on).
  explicit operator bool() const { return ptr_ != nullptr && life_ && life_->alive; }
  /// The target, or nullptr once it is gone.
  T* get() const { return *this ? ptr_ : nullptr; }
  T* operator->() const {
    assert(*this && "dereferenced a Ref whose target was destroyed");
    return ptr_;
  }
  T& operator*() const { return *operator->(); }

  /// Identity comparison; two dead handles to different targets still differ.
  bool operator==(const Ref& other) const { return ptr_ == other.ptr_; }
  bool operator==(const T* other) const { return get() == other; }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Lifetime> life_;
};

}  // namespace engine
