/*
 * Keeps a tree of local poses and derives world poses from it on demand. Setters write only local
 * values and mark caches stale through Invalidate; the const getters rebuild a stale matrix,
 * inverse, rotation or scale, asking the parent for its own first. A getter looks only at its own
 * stale bits, so a change to an ancestor has to mark its descendants as well. Changes of parent or
 * sibling order also raise the world's hierarchyVersion_ and notify the components of the parents
 * involved.
 */
#include "engine/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "ui_placement.h"

namespace engine {

Vec3 Transform::localEulerAngles() const { return math::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(Vec3 degrees) {
  localRotation_ = math::FromEuler(degrees);
  // The scale cache stays valid, since lossyScale() multiplies scales and never reads a rotation.
  Invalidate(kMatrixStale | kInverseStale | kRotationStale);
}

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
void Transform::SetPosition(Vec3 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  Invalidate(kMatrixStale | kInverseStale);
}

Quat Transform::rotation() const {
  if (stale_ & kRotationStale) {
    // Normalized at each level so rounding errors do not build up down a deep chain.
    rotation_ = parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
    stale_ &= static_cast<uint8_t>(~kRotationStale);
  }
  return rotation_;
}
void Transform::SetRotation(Quat world) {
  world = glm::normalize(world);
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
  Invalidate(kMatrixStale | kInverseStale | kRotationStale);
}

Vec3 Transform::eulerAngles() const { return math::ToEuler(rotation()); }
void Transform::SetEulerAngles(Vec3 degrees) { SetRotation(math::FromEuler(degrees)); }

// A per-axis product that ignores rotation, so it is exact only without skew. Under a parent
// scaled (2,1,1), an unscaled child turned 90 degrees about z reports (2,1,1), though its own y
// axis is the stretched one.
Vec3 Transform::lossyScale() const {
  if (stale_ & kScaleStale) {
    lossyScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
    stale_ &= static_cast<uint8_t>(~kScaleStale);
  }
  return lossyScale_;
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  const Vec3 dir = target - position();
  // Closer than 1e-6 units there is no usable direction, so the rotation is kept.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(math::LookRotation(dir, worldUp));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
  const Quat delta = math::FromEuler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * delta);
  else
    SetRotation(delta * rotation());
}

void Transform::Translate(Vec3 offset, Space space) {
  // Scale does not affect the offset: a Self offset of length 1 moves 1 world unit at any scale.
  SetPosition(position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

const Mat4& Transform::CachedMatrix() const {
  if (stale_ & kMatrixStale) {
    // Applied right to left: scale, then rotate, then translate, so the position is not scaled or
    // turned by this object's own values.
    const Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                       glm::scale(Mat4(1.0f), localScale_);
    matrix_ = parent_ ? parent_->CachedMatrix() * local : local;
    stale_ &= static_cast<uint8_t>(~kMatrixStale);
  }
  return matrix_;
}
const Mat4& Transform::CachedInverse() const {
  if (stale_ & kInverseStale) {
    inverse_ = glm::inverse(CachedMatrix());
    stale_ &= static_cast<uint8_t>(~kInverseStale);
  }
  return inverse_;
}
Mat4 Transform::localToWorldMatrix() const { return CachedMatrix(); }
Mat4 Transform::worldToLocalMatrix() const { return CachedInverse(); }

// The w of 1 adds the translation and the 0 used for vectors drops it; directions use the rotation
// alone. For a root at (5,0,0) with scale 2 and no rotation, (1,0,0) becomes (7,0,0) as a point,
// (2,0,0) as a vector and (1,0,0) as a direction.
Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(CachedMatrix() * Vec4(local, 1.0f)); }
Vec3 Transform::InverseTransformPoint(Vec3 world) const { return Vec3(CachedInverse() * Vec4(world, 1.0f)); }
Vec3 Transform::TransformDirection(Vec3 local) const { return rotation() * local; }
Vec3 Transform::InverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }
Vec3 Transform::TransformVector(Vec3 local) const { return Vec3(CachedMatrix() * Vec4(local, 0.0f)); }
Vec3 Transform::InverseTransformVector(Vec3 world) const { return Vec3(CachedInverse() * Vec4(world, 0.0f)); }

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// The walk starts at this transform, so it counts as its own child; SetParent relies on that to
// refuse self-parenting.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// Local values are left as they are and now read as world values; a caller that wants the pose
// kept must save it first.
void Transform::DetachFromParent() {
  if (!parent_) return;
  ++gameObject().world().hierarchyVersion_;
  Transform* old = parent_;
  std::erase(old->children_, this);
  parent_ = nullptr;
  Invalidate(kAllStale);
  old->NotifyChildrenChanged();
}

void Transform::NotifyChildrenChanged() {
  GameObject& go = gameObject();
  if (go.destroying_) return;
  // Indexed, with the size read again each turn, because a callback may add components and
  // invalidate iterators.
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component* c = go.components_[i].get();
    if (c->awoken_ && !c->destroying_) c->OnTransformChildrenChanged();
  }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A cycle would make the parent walks in root() and IsChildOf() endless.
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("Transform::SetParent: '" + gameObject().name() + "' cannot become a child of its own descendant '" +
               parent->gameObject().name() + "'");
    return;
  }
  // Read before detaching, while the old parent still defines them.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  // An interface element keeps its screen rectangle, which its world pose does not describe.
  const ui::detail::HeldPlacement screenPlace = worldPositionStays ? ui::detail::HoldPlacement(gameObject())
                                                                   : ui::detail::HeldPlacement{};

  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  Invalidate(kAllStale);
  ++gameObject().world().hierarchyVersion_;

  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis cannot be divided
    // by, so that axis takes the world value.
    SetLocalScale(Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z));
    ui::detail::RestorePlacement(gameObject(), screenPlace);
  }
  // Notified only now, so callbacks see the final pose.
  if (parent_) parent_->NotifyChildrenChanged();
  gameObject().RefreshActiveInHierarchy();
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  std::erase(list, this);
  // The index counts positions with this transform already taken out: in A, B, C, moving A to 2
  // gives B, C, A. Out-of-range values go to the nearest end.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
  ++gameObject().world().hierarchyVersion_;
  parent_->NotifyChildrenChanged();
}
void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? static_cast<int>(parent_->children_.size()) : 0); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* child : children_) {
    if (child->gameObject().name() != head) continue;
    if (slash == std::string_view::npos) return child;
    // A failed branch falls through to the next sibling of the same name, so "Arm/Hand" finds the
    // Hand under a second Arm when the first has none.
    if (Transform* found = child->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

}  // namespace engine
