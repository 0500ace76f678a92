#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // local pose
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) { localRotation_ = glm::normalize(q); }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  /// Degrees, each in [0, 360).
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(Vec3 degrees);

  // world pose
  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  /// Degrees, each in [0, 360).
  Vec3 eulerAngles() const;
  void SetEulerAngles(Vec3 degrees);
  /// World scale, ignoring any shear from rotated non-uniform parents.
  Vec3 lossyScale() const;
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  /// Turns the object so that +z points at the target (+y towards worldUp).
  void LookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void Translate(Vec3 offset, Space space = Space::Self);

  // conversions
  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  /// Rotation only (no scale).
  Vec3 TransformDirection(Vec3 local) const;
  Vec3 InverseTransformDirection(Vec3 world) const;
  /// Rotation and scale, no translation.
  Vec3 TransformVector(Vec3 local) const;
  Vec3 InverseTransformVector(Vec3 world) const;

  // hierarchy
  Transform* parent() const { return parent_; }
  Transform& root();
  /// worldPositionStays keeps the world pose; otherwise the local pose is kept. An object with a
  /// RectTransform under a canvas keeps its screen rectangle instead (see rect_transform.h).
  /// A parent that would make a cycle is refused (logged). Bumps the world's hierarchyVersion.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  /// Clamped to the parent's children; no effect on a root. Bumps the world's hierarchyVersion.
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  /// Direct child by name, or a "a/b/c" path of names; nullptr when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;

 private:
  friend class GameObject;
  friend class World;
  void DetachFromParent();
  void NotifyChildrenChanged();

  GameObject* owner_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
