#pragma once
// Ray queries against box and sphere colliders.
// Colliders take their pose from their transform at the moment of the query, so moving an object
// needs no extra call. Hits name their collider by raw pointer: valid until the end of the frame
// the query ran in (destroys are deferred to then).
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"

namespace engine {

class PhysicsScene;

/// An axis-aligned box: world space for colliders, the mesh's own space for meshes.
struct Bounds {
  Vec3 center{0};
  Vec3 extents{0};  // half the size along each axis, never negative

  static Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  /// Inclusive of the faces.
  bool Contains(Vec3 p) const;
  /// Grows the box to include p.
  void Encapsulate(Vec3 p);
  bool operator==(const Bounds&) const = default;
};

class Collider;

struct RaycastHit {
  Vec3 point{0};       // world space, where the ray enters the collider
  Vec3 normal{0};      // unit, world space, facing the ray
  float distance = 0;  // world units from the ray origin
  Collider* collider = nullptr;

  /// The collider's object, or nullptr for an empty hit.
  GameObject* gameObject() const;
  Transform* transform() const;
};

/// Base of every collider. Registered with its world's PhysicsScene from creation (Awake) until
/// destroyed. Hit only while it is enabled and its object is active in the hierarchy.
class Collider : public Component {
 public:
  /// Triggers are hit by ray casts too, unless the cast asks to skip them.
  bool isTrigger = false;

  ~Collider() override;

  /// World-space box around the collider at its transform's current pose.
  virtual Bounds bounds() const = 0;
  /// This collider alone, ignoring enabled, active and layer. The direction need not be unit
  /// length; a zero direction or a negative maxDistance hits nothing.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity()) const;

 protected:
  // Registration: colliders are leaf types, so these are not for overriding further.
  void Awake() final;
  void OnDestroy() final;

 private:
  friend class PhysicsScene;
  friend struct PhysicsQuery;
  /// The entry of a ray whose direction is unit length, at a distance in [0, maxDistance].
  virtual bool Intersect(const Ray& unitRay, float maxDistance, RaycastHit& hit) const = 0;

  PhysicsScene* scene_ = nullptr;  // where it is registered, while it is
};

/// A box of the given size around center, in the local space of the transform: the transform's
/// rotation and scale (including its parents', shear and all) apply. A transform scaled to zero
/// on some axis is hit by nothing.
class BoxCollider : public Collider {
 public:
  Vec3 center{0};  // local units
  Vec3 size{1};    // local units, full edge lengths; the sign is ignored

  Bounds bounds() const override;

 private:
  bool Intersect(const Ray& unitRay, float maxDistance, RaycastHit& hit) const override;
};

/// A sphere around center (local space). The radius is scaled by the largest absolute component
/// of the transform's lossy scale, so it stays round under non-uniform scale.
class SphereCollider : public Collider {
 public:
  Vec3 center{0};       // local units
  float radius = 0.5f;  // local units; negative values count as 0

  Bounds bounds() const override;
  /// World-space centre and radius at the transform's current pose.
  Vec3 worldCenter() const;
  float worldRadius() const;

 private:
  bool Intersect(const Ray& unitRay, float maxDistance, RaycastHit& hit) const override;
};

/// The per-world registry of live colliders (world.service<PhysicsScene>()).
class PhysicsScene {
 public:
  /// Colliders whose Awake ran and which are not destroyed, in creation order (any state).
  const std::vector<Collider*>& colliders() const { return colliders_; }

 private:
  friend class Collider;
  void Add(Collider* collider);
  void Remove(Collider* collider);

  std::vector<Collider*> colliders_;  // in creation order
};

namespace physics {

/// Every layer but "ignore ray casts".
constexpr uint32_t kDefaultRaycastMask = ~(1u << layers::kIgnoreRaycast);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// Every collider the ray hits within maxDistance, at most one hit (its entry point) per collider,
/// in collider creation order, NOT sorted by distance. Only colliders that are enabled, on active
/// objects, whose object's layer bit is in layerMask; triggers only when hitTriggers. A collider the
/// ray starts inside is not reported (only where it enters counts). The direction is normalised; a zero or non-finite direction, or a negative maxDistance, hits nothing.
std::vector<RaycastHit> RaycastAll(World& world, const Ray& ray, float maxDistance = kInfinity,
                                   uint32_t layerMask = kDefaultRaycastMask, bool hitTriggers = true);
std::vector<RaycastHit> RaycastAll(World& world, Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                   uint32_t layerMask = kDefaultRaycastMask, bool hitTriggers = true);
/// As RaycastAll, into a caller's vector (cleared first) so a caller that casts every frame
/// reuses its storage. Returns the number of hits.
size_t RaycastAll(World& world, const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance = kInfinity,
                  uint32_t layerMask = kDefaultRaycastMask, bool hitTriggers = true);
/// The nearest hit (the earliest-created collider on a tie). hit is left alone when nothing is hit.
bool Raycast(World& world, const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
             uint32_t layerMask = kDefaultRaycastMask, bool hitTriggers = true);
bool Raycast(World& world, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
             uint32_t layerMask = kDefaultRaycastMask, bool hitTriggers = true);

}  // namespace physics
}  // namespace engine
