#include "engine/template.h"

namespace engine {

GameObject* Template::Instantiate(World& world, Transform* parent) const {
  BuildScope scope(world);
  GameObject* root = world.CreateObject(name_, parent);
  if (recipe_) recipe_(*root);
  return root;
}

GameObject* Template::Instantiate(World& world, Vec3 position, Quat rotation, Transform* parent) const {
  BuildScope scope(world);
  GameObject* root = world.CreateObject(name_, parent);
  if (recipe_) recipe_(*root);
  // The copy is placed in world space, as a freshly spawned object is.
  root->transform().SetPosition(position);
  root->transform().SetRotation(rotation);
  return root;
}

GameObject& Template::Prototype(World& world) const {
  if (GameObject* existing = prototype_.get(); existing && &existing->world() == &world) return *existing;
  BuildScope scope(world);
  GameObject* root = world.CreateObject(name_ + " (template)");
  root->SetActive(false);
  root->prototype_ = true;  // before the recipe, so nothing it builds is ever found by a search
  if (recipe_) recipe_(*root);
  prototype_ = root;
  return *root;
}

}  // namespace engine
