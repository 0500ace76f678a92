/*
 * Answers camera questions for a world: which cameras are live, which one is main, and how points
 * map between world, viewport and pixels. Awake puts a camera in its world's registry and
 * OnDestroy takes it out, so the lookups see it only in between. Each conversion gathers fresh
 * parameters from the transform and fields and hands them, with the target size, to the free
 * function of the same name.
 */
#include "engine/camera.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/world.h"

namespace engine {

// The world's live cameras in creation order, so lookups never scan every component.
class Camera::Registry {
 public:
  void Add(Camera* camera) { InsertInCreationOrder(cameras, camera); }
  void Remove(Camera* camera) { std::erase(cameras, camera); }

  std::vector<Camera*> cameras;
};

Camera::~Camera() {
  // Destroying runs OnDestroy first; this only matters for a camera freed some other way.
  if (registry_) registry_->Remove(this);
}

void Camera::Awake() {
  // The pointer is kept so that removal, even from the destructor, need not go through world().
  registry_ = &world().service<Registry>();
  registry_->Add(this);
}

void Camera::OnDestroy() {
  if (registry_) registry_->Remove(this);
  // Cleared so the destructor does not unregister a second time.
  registry_ = nullptr;
}

Vec2 Camera::targetSize() const {
  if (targetTexture) return {static_cast<float>(targetTexture->width()), static_cast<float>(targetTexture->height())};
  const Screen& screen = world().screen();
  return {static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

Rect Camera::pixelRect() const {
  const Vec2 size = targetSize();
  // A viewport of {0.5, 0, 0.5, 1} on a 1920 by 1080 target gives {960, 0, 960, 1080}.
  return {viewport.x * size.x, viewport.y * size.y, viewport.width * size.x, viewport.height * size.y};
}

float Camera::aspect() const { return Aspect(params(), targetSize()); }

CameraParams Camera::params() const {
  CameraParams p;
  p.position = transform().position();
  p.rotation = transform().rotation();
  p.orthographic = orthographic;
  p.fieldOfView = fieldOfView;
  p.orthographicSize = orthographicSize;
  p.nearClip = nearClipPlane;
  p.farClip = farClipPlane;
  p.viewport = viewport;
  return p;
}

Mat4 Camera::viewMatrix() const { return ViewMatrix(params()); }

Mat4 Camera::projectionMatrix() const {
  const CameraParams p = params();
  return ProjectionMatrix(p, Aspect(p, targetSize()));
}

// The engine:: prefix is needed: inside the class the bare name finds the member, which hides the
// free function.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return engine::WorldToScreenPoint(params(), targetSize(), world); }
Vec3 Camera::ScreenToWorldPoint(Vec3 pixel) const { return engine::ScreenToWorldPoint(params(), targetSize(), pixel); }
Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  return engine::WorldToViewportPoint(params(), targetSize(), world);
}
Vec3 Camera::ViewportToWorldPoint(Vec3 viewportPoint) const {
  return engine::ViewportToWorldPoint(params(), targetSize(), viewportPoint);
}
Vec3 Camera::ScreenToViewportPoint(Vec3 pixel) const {
  return engine::ScreenToViewportPoint(params(), targetSize(), pixel);
}
Vec3 Camera::ViewportToScreenPoint(Vec3 viewportPoint) const {
  return engine::ViewportToScreenPoint(params(), targetSize(), viewportPoint);
}
Ray Camera::ScreenPointToRay(Vec2 pixel) const { return engine::ScreenPointToRay(params(), targetSize(), pixel); }
Ray Camera::ViewportPointToRay(Vec2 viewportPoint) const {
  return engine::ViewportPointToRay(params(), targetSize(), viewportPoint);
}

Camera* Camera::main(World& world) {
  // The earliest created match wins; depth plays no part.
  for (Camera* c : world.service<Registry>().cameras)
    if (c->isMain && c->isActiveAndEnabled()) return c;
  return nullptr;
}

std::vector<Camera*> Camera::AllCameras(World& world) {
  std::vector<Camera*> out;
  for (Camera* c : world.service<Registry>().cameras)
    if (c->isActiveAndEnabled()) out.push_back(c);
  // Stability keeps creation order among equal depths: A, B, C with depths 1, 0, 1 come out as B,
  // A, C.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

}  // namespace engine
