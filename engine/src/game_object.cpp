/*
 * Keeps an object's own active flag apart from its effective state, which also depends on its
 * ancestors, and hands activation and component registration to the world.
 */
#include "engine/game_object.h"

#include <algorithm>

#include "engine/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.parent();
  // Reads the parent's stored state, so a parent must be brought up to date before its children.
  const bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  if (now == activeInHierarchy_ || destroying_) return;
  if (now)
    world_->Activate(*this);
  else
    world_->Deactivate(*this);
}

void GameObject::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void GameObject::SetLayerRecursively(int layer) {
  SetLayer(layer);
  for (Transform* child : transform_.children()) child->gameObject().SetLayerRecursively(layer);
}

void GameObject::DontDestroyOnLoad() { transform_.root().gameObject().survives_ = true; }

bool GameObject::survivesSceneLoad() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  // Only the root's flag counts, so moving an object under another root can change the answer.
  return t->gameObject().survives_;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  // Must come first: the component reaches its transform and world through owner_.
  c->owner_ = this;
  components_.push_back(std::move(component));
  world_->Register(c);
  if (activeInHierarchy_) world_->AwakeAndEnable(*c);
}

}  // namespace engine
