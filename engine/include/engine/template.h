#pragma once
// Templates: a recipe that builds a fresh object tree, plus a lazily built inactive instance whose
// configured fields can be read without copying (e.g. a projectile's wind resistance).
#include <functional>
#include <memory>
#include <string>

#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/world.h"

namespace engine {

class Template {
 public:
  /// Fills a freshly created root object: components, fields and children.
  using Recipe = std::function<void(GameObject& root)>;

  Template(std::string name, Recipe recipe) : name_(std::move(name)), recipe_(std::move(recipe)) {}
  const std::string& name() const { return name_; }

  /// Builds a new, independent tree (active). Creation hooks run once the whole tree is built.
  GameObject* Instantiate(World& world, Transform* parent = nullptr) const;
  GameObject* Instantiate(World& world, Vec3 position, Quat rotation, Transform* parent = nullptr) const;

  /// The readable instance: built once (inactive, so none of its hooks run) and rebuilt if a scene
  /// load destroyed it. Hidden from the world's searches (GameObject::isTemplatePrototype).
  GameObject& Prototype(World& world) const;
  template <class T>
  T* PrototypeComponent(World& world) const {
    return Prototype(world).GetComponentInChildren<T>(true);
  }

 private:
  std::string name_;
  Recipe recipe_;
  mutable Ref<GameObject> prototype_;
};

using TemplateRef = std::shared_ptr<const Template>;

inline TemplateRef MakeTemplate(std::string name, Template::Recipe recipe) {
  return std::make_shared<const Template>(std::move(name), std::move(recipe));
}

}  // namespace engine
