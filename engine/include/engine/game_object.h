#pragma once
// Scene objects: a name, an active flag, a layer, a transform and an ordered list of components.
// Only the world creates and destroys them (World::CreateObject, World::Destroy).
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/transform.h"

namespace engine {

class World;

namespace layers {
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;  // skipped by ray casts with the default mask
constexpr int kUI = 5;
constexpr int kWeapon = 8;  // drawn only by the weapon camera
}  // namespace layers

class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  /// Own flag; the object runs only when it and all its parents are active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activating runs creation (first time) and enable hooks below; deactivating runs disable hooks
  /// and stops every sequence owned by components under this object.
  void SetActive(bool active);

  int layer() const { return layer_; }
  /// 0..31; out-of-range values are clamped.
  void SetLayer(int layer);
  void SetLayerRecursively(int layer);

  /// Kept through scene loads (applies to the whole tree of this object's root).
  void DontDestroyOnLoad();
  bool survivesSceneLoad() const;
  /// Part of a template's readable prototype (its root or anything below it). The world's
  /// searches (Find, RootObjects, FindObjectsOfType) never return such objects or their components.
  bool isTemplatePrototype() const {
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject().prototype_;
  }

  // components
  /// Adds a component; on an active object its Awake and OnEnable run before this returns
  /// (deferred to the end of the build while a scene or template is being built).
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  /// First component of type T on this object, or nullptr (includes disabled components).
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && !c->destroying_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && !c->destroying_) out.push_back(t);
    return out;
  }
  /// Depth-first, this object first, children in order. Inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    auto all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(*this, includeInactive, out);
    return out;
  }
  /// This object first, then its parents upwards.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
      const GameObject& go = t->gameObject();
      if (!includeInactive && !go.activeInHierarchy()) continue;
      if (T* found = go.GetComponent<T>()) return found;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend class Template;
  void Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy();
  template <class T>
  static void CollectInChildren(const GameObject& go, bool includeInactive, std::vector<T*>& out) {
    if (!includeInactive && !go.activeInHierarchy()) return;
    for (T* t : go.GetComponents<T>()) out.push_back(t);
    for (const Transform* child : go.transform().children())
      CollectInChildren(child->gameObject(), includeInactive, out);
  }

  World* world_;
  std::string name_;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  int layer_ = layers::kDefault;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool survives_ = false;
  bool prototype_ = false;  // the root of a template's prototype (set by Template)
  bool destroying_ = false;
  uint64_t order_ = 0;
};

}  // namespace engine
