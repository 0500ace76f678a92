#pragma once
// Components: behaviour attached to a scene object, called by the world through its hooks.
#include <algorithm>
#include <cstdint>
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
  virtual void Update() {}
  virtual void LateUpdate() {}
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
};

/// Inserts a component into a list kept in creation order. Components usually wake in creation
/// order, so this is an append; one activated late slots back into its place.
template <class T>
void InsertInCreationOrder(std::vector<T*>& list, T* component) {
  auto at = std::upper_bound(list.begin(), list.end(), component,
                             [](const T* a, const T* b) { return a->creationOrder() < b->creationOrder(); });
  list.insert(at, component);
}

}  // namespace engine
