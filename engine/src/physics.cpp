#include "engine/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace engine {
namespace {

// Local-to-world as a linear part and a translation, built by one walk up the parents: cheaper
// than a Mat4, and only needed for a box the ray may actually hit.
struct Affine {
  glm::mat3 linear{1.0f};
  Vec3 translation{0};

  Vec3 Point(Vec3 p) const { return linear * p + translation; }
};

Affine LocalAffine(const Transform& t) {
  glm::mat3 m = glm::mat3_cast(t.localRotation());
  const Vec3 s = t.localScale();
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  return {m, t.localPosition()};
}

Affine WorldAffine(const Transform& t) {
  Affine world = LocalAffine(t);
  for (const Transform* p = t.parent(); p; p = p->parent()) {
    const Affine local = LocalAffine(*p);
    world.translation = local.Point(world.translation);
    world.linear = local.linear * world.linear;
  }
  return world;
}

float MaxAbs(Vec3 v) { return std::max(std::max(std::abs(v.x), std::abs(v.y)), std::abs(v.z)); }

// Where a local point lands in the world, found by rotating and scaling it up the parents
// (cheaper than building matrices), with the lossy scale and a bound on how far the transform
// can stretch any length: the product of each level's largest scale.
struct Placement {
  Vec3 point{0};
  Vec3 lossyScale{1};
  float stretch = 1;
};

Placement Place(const Transform& t, Vec3 local) {
  Placement out;
  const Transform* level = &t;
  // Colliders are mostly centred on their object: then the first level is just its position.
  if (local == Vec3(0)) {
    out.point = t.localPosition();
    out.lossyScale = t.localScale();
    out.stretch = MaxAbs(out.lossyScale);
    level = t.parent();
  } else {
    out.point = local;
  }
  for (; level; level = level->parent()) {
    const Vec3 s = level->localScale();
    const Quat q = level->localRotation();
    // Grouping objects are usually unturned; skipping their rotation keeps deep rigs cheap.
    out.point = (q.w == 1 ? s * out.point : q * (s * out.point)) + level->localPosition();
    out.lossyScale *= s;
    out.stretch *= MaxAbs(s);
  }
  return out;
}

// False when the ray certainly misses the sphere (squared radius rr) within maxDistance: a quick
// reject; true can still be a miss of whatever the sphere bounds.
bool MayHitSphere(const Ray& ray, float maxDistance, Vec3 centre, float rr) {
  const Vec3 m = ray.origin - centre;
  const float mm = glm::dot(m, m);
  if (mm <= rr) return true;
  const float along = glm::dot(m, ray.direction);
  if (along > 0) return false;  // outside and heading away
  const Vec3 perpendicular = m - along * ray.direction;
  if (glm::dot(perpendicular, perpendicular) > rr) return false;
  // The entry is at least (closest approach - radius) away.
  const float beyond = -along - maxDistance;
  return beyond <= 0 || beyond * beyond <= rr;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A ray with a unit direction, or false when the request can hit nothing.
bool PrepareRay(const Ray& in, float maxDistance, Ray& out) {
  if (!(maxDistance >= 0) || !Finite(in.origin) || !Finite(in.direction)) return false;
  out.origin = in.origin;
  out.direction = math::Normalize(in.direction);
  return out.direction != Vec3(0);
}

}  // namespace

// ---------------------------------------------------------------- bounds, hits

bool Bounds::Contains(Vec3 p) const {
  const Vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

void Bounds::Encapsulate(Vec3 p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

// ---------------------------------------------------------------- colliders

Collider::~Collider() {
  // Destroying runs OnDestroy first; this only matters for a collider freed some other way.
  if (scene_) scene_->Remove(this);
}

void Collider::Awake() {
  scene_ = &world().service<PhysicsScene>();
  scene_->Add(this);
}

void Collider::OnDestroy() {
  if (scene_) scene_->Remove(this);
  scene_ = nullptr;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  Ray unit;
  if (!PrepareRay(ray, maxDistance, unit)) return false;
  RaycastHit found;
  if (!Intersect(unit, maxDistance, found)) return false;
  found.collider = const_cast<Collider*>(this);
  hit = found;
  return true;
}

Bounds BoxCollider::bounds() const {
  const Affine world = WorldAffine(transform());
  const Vec3 half = glm::abs(size) * 0.5f;
  Vec3 extents =
      glm::abs(world.linear[0]) * half.x + glm::abs(world.linear[1]) * half.y + glm::abs(world.linear[2]) * half.z;
  return {world.Point(center), extents};
}

bool BoxCollider::Intersect(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Vec3 half = glm::abs(size) * 0.5f;
  // Most colliders are far off the ray: reject them against a bounding sphere before building
  // and inverting the full transform. The slack keeps rounding from rejecting a grazing hit.
  const Placement placed = Place(transform(), center);
  const float reachSquared = placed.stretch * placed.stretch * glm::dot(half, half) * 1.0002f + 1e-12f;
  if (!MayHitSphere(ray, maxDistance, placed.point, reachSquared)) return false;

  const Affine world = WorldAffine(transform());
  const glm::mat3& a = world.linear;
  // Rows of the inverse of the linear part; a singular one (zero scale) has no inside to hit.
  const Vec3 c12 = glm::cross(a[1], a[2]);
  const float inverseDet = 1.0f / glm::dot(a[0], c12);
  if (!std::isfinite(inverseDet)) return false;
  const Vec3 rows[3] = {c12 * inverseDet, glm::cross(a[2], a[0]) * inverseDet, glm::cross(a[0], a[1]) * inverseDet};

  // The ray in box space, box centred on the origin. An affine map keeps the ray parameter, so
  // distances found here are world distances along the unit world direction.
  const Vec3 rel = ray.origin - world.translation;
  const Vec3 origin = Vec3(glm::dot(rows[0], rel), glm::dot(rows[1], rel), glm::dot(rows[2], rel)) - center;
  const Vec3 dir(glm::dot(rows[0], ray.direction), glm::dot(rows[1], ray.direction), glm::dot(rows[2], ray.direction));

  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  for (int i = 0; i < 3; ++i) {
    if (dir[i] == 0) {
      if (std::abs(origin[i]) > half[i]) return false;  // parallel to this slab and outside it
      continue;
    }
    const float inverse = 1.0f / dir[i];
    float t0 = (-half[i] - origin[i]) * inverse;
    float t1 = (half[i] - origin[i]) * inverse;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      enterAxis = i;
    }
    exit = std::min(exit, t1);
    if (enter > exit) return false;
  }
  if (exit < 0) return false;  // behind the origin
  // A ray that starts inside does not report this collider: a camera standing in scenery must
  // still hit what it looks at.
  if (enter < 0 || enterAxis < 0) return false;
  if (enter > maxDistance) return false;
  hit.distance = enter;
  hit.point = ray.GetPoint(enter);
  // A face normal maps by the inverse transpose: row enterAxis of the inverse, facing the ray.
  const float side = dir[enterAxis] > 0 ? -1.0f : 1.0f;
  hit.normal = glm::normalize(rows[enterAxis] * side);
  return true;
}

Vec3 SphereCollider::worldCenter() const { return Place(transform(), center).point; }

float SphereCollider::worldRadius() const { return std::max(radius, 0.0f) * MaxAbs(transform().lossyScale()); }

Bounds SphereCollider::bounds() const {
  const Placement placed = Place(transform(), center);
  return {placed.point, Vec3(std::max(radius, 0.0f) * MaxAbs(placed.lossyScale))};
}

bool SphereCollider::Intersect(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Placement placed = Place(transform(), center);
  const Vec3 c = placed.point;
  const float r = std::max(radius, 0.0f) * MaxAbs(placed.lossyScale);

  const Vec3 m = ray.origin - c;
  const float outside = glm::dot(m, m) - r * r;
  if (outside < 0) return false;  // starts inside: not reported, as for boxes
  const float along = glm::dot(m, ray.direction);
  if (along > 0) return false;  // outside and heading away
  // Distance to the line measured directly rather than as b^2 - c, which cancels badly far away.
  const Vec3 perpendicular = m - along * ray.direction;
  const float disc = r * r - glm::dot(perpendicular, perpendicular);
  if (disc < 0) return false;
  const float distance = std::max(0.0f, -along - std::sqrt(disc));
  if (distance > maxDistance) return false;
  hit.distance = distance;
  hit.point = ray.GetPoint(distance);
  const Vec3 n = math::Normalize(hit.point - c);
  hit.normal = n == Vec3(0) ? -ray.direction : n;
  return true;
}

// ---------------------------------------------------------------- registry

void PhysicsScene::Add(Collider* collider) { InsertInCreationOrder(colliders_, collider); }

void PhysicsScene::Remove(Collider* collider) { std::erase(colliders_, collider); }

// ---------------------------------------------------------------- queries

struct PhysicsQuery {
  template <class OnHit>
  static void Run(World& world, const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                  OnHit&& onHit) {
    for (Collider* c : world.service<PhysicsScene>().colliders()) {
      if (!c->enabled() || (c->isTrigger && !hitTriggers)) continue;
      const GameObject& go = c->gameObject();
      if (!go.activeInHierarchy() || (layerMask & (1u << go.layer())) == 0) continue;
      RaycastHit hit;
      if (!c->Intersect(ray, maxDistance, hit)) continue;
      hit.collider = c;
      onHit(hit);
    }
  }
};

namespace physics {

size_t RaycastAll(World& world, const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance, uint32_t layerMask,
                  bool hitTriggers) {
  hits.clear();
  Ray unit;
  if (!PrepareRay(ray, maxDistance, unit)) return 0;
  PhysicsQuery::Run(world, unit, maxDistance, layerMask, hitTriggers, [&](const RaycastHit& h) { hits.push_back(h); });
  return hits.size();
}

std::vector<RaycastHit> RaycastAll(World& world, const Ray& ray, float maxDistance, uint32_t layerMask,
                                   bool hitTriggers) {
  std::vector<RaycastHit> hits;
  RaycastAll(world, ray, hits, maxDistance, layerMask, hitTriggers);
  return hits;
}

std::vector<RaycastHit> RaycastAll(World& world, Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                   bool hitTriggers) {
  return RaycastAll(world, Ray{origin, direction}, maxDistance, layerMask, hitTriggers);
}

bool Raycast(World& world, const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask, bool hitTriggers) {
  Ray unit;
  if (!PrepareRay(ray, maxDistance, unit)) return false;
  RaycastHit nearest;
  bool found = false;
  PhysicsQuery::Run(world, unit, maxDistance, layerMask, hitTriggers, [&](const RaycastHit& h) {
    if (!found || h.distance < nearest.distance) nearest = h;
    found = true;
  });
  if (found) hit = nearest;
  return found;
}

bool Raycast(World& world, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
             bool hitTriggers) {
  return Raycast(world, Ray{origin, direction}, hit, maxDistance, layerMask, hitTriggers);
}

}  // namespace physics
}  // namespace engine
