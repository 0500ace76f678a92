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
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Invalidate(kMatrixStale | kInverseStale);
  }
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    Invalidate(kMatrixStale | kInverseStale | kRotationStale);
  }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    Invalidate(kMatrixStale | kInverseStale | kScaleStale);
  }
  /// Degrees, each in [0, 360).
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(Vec3 degrees);

  // world pose: computed from the parents' on first use and kept until this object's or an
  // ancestor's local pose or parent changes (the same arithmetic either way, so the same bits)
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

  // Which cached world values are out of date. A value is computed only after its parent's, so a
  // matrix, rotation or scale stale here is stale in every descendant too; a stale matrix implies
  // a stale inverse (every change marks both). Marking can thus stop at a child that already has
  // every bit asked for.
  enum : uint8_t {
    kMatrixStale = 1,
    kInverseStale = 2,
    kRotationStale = 4,
    kScaleStale = 8,
    kAllStale = 15,
  };
  void Invalidate(uint8_t bits) {
    if ((stale_ & bits) == bits) return;
    stale_ |= bits;
    for (Transform* child : children_) child->Invalidate(bits);
  }
  const Mat4& CachedMatrix() const;
  const Mat4& CachedInverse() const;

  GameObject* owner_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable uint8_t stale_ = kAllStale;
  mutable Mat4 matrix_{1.0f};   // localToWorldMatrix
  mutable Mat4 inverse_{1.0f};  // worldToLocalMatrix
  mutable Quat rotation_{1, 0, 0, 0};
  mutable Vec3 lossyScale_{1};
};

}  // namespace engine
