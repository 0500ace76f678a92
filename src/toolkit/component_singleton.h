#pragma once
// One-per-scene components reached from anywhere through a class-wide reference.
//
// Two forms: the generic base below (most recently created wins), and a static `Instance` written
// by each class at creation with one of the three registration policies further down.
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/world.h"

template <class T>
class Vok_ComponentSingletonObject : public engine::Component {
 public:
  /// The registered component, or an empty handle. Not cleared when its component is destroyed:
  /// test it before use.
  static engine::Ref<T> instance() { return _instance; }
  static void SetInstance(T* component) { _instance = component; }

  /// Activates the registered instance's object; nothing when none is registered.
  virtual void Show() {
    if (T* live = _instance.get()) live->gameObject().SetActive(true);
  }
  /// Deactivates the registered instance's object; nothing when none is registered.
  virtual void Hide() {
    if (T* live = _instance.get()) live->gameObject().SetActive(false);
  }

 protected:
  /// Registers this component; derived classes with their own creation hook call this first.
  void Awake() override { SetInstance(static_cast<T*>(this)); }

 private:
  static inline engine::Ref<T> _instance;
};

namespace toolkit {

/// "Last created wins": every creation replaces the reference.
template <class T>
void RegisterLastCreated(engine::Ref<T>& slot, T* self) {
  slot = self;
}

/// "First created wins": stores itself only while the slot holds no live component.
/// Returns whether this component is now the instance.
template <class T>
bool RegisterFirstCreated(engine::Ref<T>& slot, T* self) {
  if (slot) return slot.get() == self;
  slot = self;
  return true;
}

}  // namespace toolkit
