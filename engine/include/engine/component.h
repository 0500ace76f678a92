#pragma once
// Components: behaviour attached to a scene object, called by the world through its hooks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/ref.h"
#include "engine/sequence.h"

namespace engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;

  /// A disabled component gets no steps; its sequences keep running.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  /// Position in the world's creation sequence (objects and components share it): the order of steps.
  uint64_t creationOrder() const { return order_; }

  // timed sequences (see sequence.h); stopped when the object is deactivated or destroyed
  SequenceHandle StartSequence(Sequence sequence);
  /// Stops at once; stopping a finished or foreign sequence does nothing.
  void StopSequence(SequenceHandle handle);
  void StopAllSequences();

 protected:
  // hooks, in lifecycle order
  /// Once, when the object is (or first becomes) active.
  virtual void Awake() {}
  /// Each time the component becomes enabled on an active object.
  virtual void OnEnable() {}
  /// Once, before the first Update.
  virtual void Start() {}
  /// The base versions of Update and LateUpdate do nothing and tell the world so: it stops calling
  /// that hook on this component (so an override must not call them).
  virtual void Update() { noUpdate_ = true; }
  virtual void LateUpdate() { noLateUpdate_ = true; }
  virtual void OnDisable() {}
  /// When destroyed, if Awake ran.
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}
  /// The transform's list of children changed.
  virtual void OnTransformChildrenChanged() {}

 private:
  friend class GameObject;
  friend class Transform;
  friend class World;
  GameObject* owner_ = nullptr;
  uint64_t order_ = 0;  // creation order, the order of steps
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroying_ = false;
  bool noUpdate_ = false;      // Update is the base one: the world skips it
  bool noLateUpdate_ = false;  // likewise LateUpdate
};

namespace detail {

/// Whether components of one most-derived type are a T, remembered per type. dynamic_cast walks
/// the class hierarchy comparing type names on every call, and component searches ask the same
/// question of the same few dozen types many thousand times a frame.
class CastAnswers {
 public:
  /// 1 yes, 0 no, -1 not asked yet.
  int Find(const std::type_info* type) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(type) & mask;; i = (i + 1) & mask) {
      if (slots_[i].type == type) return slots_[i].yes ? 1 : 0;
      if (!slots_[i].type) return -1;
    }
  }
  void Add(const std::type_info* type, bool yes) {
    if ((used_ + 1) * 2 > slots_.size()) {
      std::vector<Slot> old(slots_.size() * 2);
      old.swap(slots_);
      used_ = 0;
      for (const Slot& s : old)
        if (s.type) Add(s.type, s.yes);
    }
    const size_t mask = slots_.size() - 1;
    size_t i = Hash(type) & mask;
    while (slots_[i].type && slots_[i].type != type) i = (i + 1) & mask;
    if (!slots_[i].type) ++used_;
    slots_[i] = {type, yes};
  }

 private:
  struct Slot {
    const std::type_info* type = nullptr;
    bool yes = false;
  };
  static size_t Hash(const std::type_info* type) {
    const auto bits = reinterpret_cast<uintptr_t>(type);
    return static_cast<size_t>((bits >> 4) ^ (bits >> 12));
  }
  std::vector<Slot> slots_ = std::vector<Slot>(64);  // a power of two, at most half full
  size_t used_ = 0;
};

}  // namespace detail

/// dynamic_cast<T*>(component), with the answer remembered per most-derived type. The type is
/// read from the object each call, so a component under construction or destruction is asked
/// about the type it has at that moment, as dynamic_cast would.
template <class T>
T* ComponentCast(Component* component) {
  if (!component) return nullptr;
  using Plain = std::remove_cv_t<T>;
  thread_local detail::CastAnswers answers;
  const std::type_info* type = &typeid(*component);
  int yes = answers.Find(type);
  if (yes < 0) {
    yes = dynamic_cast<Plain*>(component) != nullptr ? 1 : 0;
    answers.Add(type, yes == 1);
  }
  if (!yes) return nullptr;
  if constexpr (requires(Component * c) { static_cast<Plain*>(c); })
    return static_cast<Plain*>(component);
  else
    return dynamic_cast<Plain*>(component);  // an interface beside Component: the cross-cast proper
}

/// Inserts a component into a list kept in creation order. Components usually wake in creation
/// order, so this is an append; one activated late slots back into its place.
template <class T>
void InsertInCreationOrder(std::vector<T*>& list, T* component) {
  auto at = std::upper_bound(list.begin(), list.end(), component,
                             [](const T* a, const T* b) { return a->creationOrder() < b->creationOrder(); });
  list.insert(at, component);
}

}  // namespace engine
