/*
 * Converts points between world, camera, viewport and pixel space, and builds the matching view
 * and projection matrices and picking rays. Points go from world to camera space, then to viewport
 * fractions, then to pixels, and the inverse functions undo those steps in reverse. The third
 * component carries depth along the camera's forward axis through the viewport and pixel forms
 * unchanged.
 */
#include "engine/camera_math.h"

#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "engine/det_math.h"

namespace engine {
namespace {

// Half height of the view at one unit of depth (perspective) or in total (orthographic).
float HalfHeight(const CameraParams& camera) {
  if (camera.orthographic) return camera.orthographicSize;
  // fieldOfView is the full vertical angle in degrees: 90 gives tan 45 = 1, a view from -1 to 1 at
  // depth 1.
  return dmath::Tan(camera.fieldOfView * 0.5f * math::kDeg2Rad);
}

Vec3 ToCamera(const CameraParams& camera, Vec3 world) {
  // The conjugate inverts a rotation only for a unit quaternion, so camera.rotation must be
  // normalised.
  return glm::conjugate(camera.rotation) * (world - camera.position);
}

Vec3 ToWorld(const CameraParams& camera, Vec3 local) { return camera.position + camera.rotation * local; }

}  // namespace

float Aspect(const CameraParams& camera, Vec2 screen) {
  const float width = camera.viewport.width * screen.x;
  const float height = camera.viewport.height * screen.y;
  // Written as negations so NaN sizes also take this exit, along with zero and negative ones.
  if (!(width > 0) || !(height > 0)) return 1;
  return width / height;
}

Mat4 ViewMatrix(const CameraParams& camera) {
  // Inverse of the camera's rigid transform: rotate back, after moving the camera to the origin.
  const Mat4 rotation = glm::mat4_cast(glm::conjugate(camera.rotation));
  return rotation * glm::translate(Mat4(1), -camera.position);
}

Mat4 ProjectionMatrix(const CameraParams& camera, float aspect) {
  // Left-handed variants: camera space looks along +z, and GL wants depth in -1..1.
  if (camera.orthographic) {
    const float halfHeight = camera.orthographicSize;
    const float halfWidth = halfHeight * aspect;
    return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, camera.nearClip, camera.farClip);
  }
  // glm::perspectiveLH_NO's matrix, on our tangent: the picture and the aiming ray must agree.
  const float tanHalf = HalfHeight(camera);
  const float n = camera.nearClip;
  const float f = camera.farClip;
  Mat4 m(0.0f);
  m[0][0] = 1.0f / (aspect * tanHalf);
  m[1][1] = 1.0f / tanHalf;
  // With m[3][2] this sends the near plane to -1 and the far plane to 1 after the divide by w,
  // which holds camera z: for n = 1 and f = 3 the terms are 2 and -3, so z = 1 gives -1 and z = 3
  // gives 3 / 3 = 1.
  m[2][2] = (f + n) / (f - n);
  m[2][3] = 1.0f;
  m[3][2] = -(2.0f * f * n) / (f - n);
  return m;
}

Vec3 WorldToViewportPoint(const CameraParams& camera, Vec2 screen, Vec3 world) {
  const Vec3 local = ToCamera(camera, world);
  // Straight from the frustum rather than through the clip matrix: no w division, no lost bits.
  const float depth = camera.orthographic ? 1.0f : local.z;
  const float halfHeight = HalfHeight(camera) * depth;
  const float halfWidth = halfHeight * Aspect(camera, screen);
  // At 90 degrees and aspect 1, local (1, 0, 2) has halfWidth 2, so x is 0.5 + 0.5 * 1 / 2 = 0.75.
  // Behind a perspective camera the half sizes turn negative and mirror x and y, so callers must
  // look at the sign of z.
  return {0.5f + 0.5f * local.x / halfWidth, 0.5f + 0.5f * local.y / halfHeight, local.z};
}

Vec3 ViewportToWorldPoint(const CameraParams& camera, Vec2 screen, Vec3 viewport) {
  const float depth = camera.orthographic ? 1.0f : viewport.z;
  const float halfHeight = HalfHeight(camera) * depth;
  const float halfWidth = halfHeight * Aspect(camera, screen);
  const Vec3 local((viewport.x * 2 - 1) * halfWidth, (viewport.y * 2 - 1) * halfHeight, viewport.z);
  return ToWorld(camera, local);
}

Vec3 ScreenToViewportPoint(const CameraParams& camera, Vec2 screen, Vec3 pixel) {
  const Rect& r = camera.viewport;
  return {(pixel.x - r.x * screen.x) / (r.width * screen.x), (pixel.y - r.y * screen.y) / (r.height * screen.y),
          pixel.z};
}

Vec3 ViewportToScreenPoint(const CameraParams& camera, Vec2 screen, Vec3 viewport) {
  const Rect& r = camera.viewport;
  return {r.x * screen.x + viewport.x * r.width * screen.x, r.y * screen.y + viewport.y * r.height * screen.y,
          viewport.z};
}

Vec3 WorldToScreenPoint(const CameraParams& camera, Vec2 screen, Vec3 world) {
  return ViewportToScreenPoint(camera, screen, WorldToViewportPoint(camera, screen, world));
}

Vec3 ScreenToWorldPoint(const CameraParams& camera, Vec2 screen, Vec3 pixel) {
  return ViewportToWorldPoint(camera, screen, ScreenToViewportPoint(camera, screen, pixel));
}

Ray ViewportPointToRay(const CameraParams& camera, Vec2 screen, Vec2 viewport) {
  Ray ray;
  ray.origin = ViewportToWorldPoint(camera, screen, Vec3(viewport, camera.nearClip));
  // Orthographic rays all run parallel to forward; perspective rays fan out from the camera
  // position through the near plane point.
  ray.direction = camera.orthographic ? glm::normalize(camera.rotation * Vec3(0, 0, 1))
                                      : math::Normalize(ray.origin - camera.position);
  return ray;
}

Ray ScreenPointToRay(const CameraParams& camera, Vec2 screen, Vec2 pixel) {
  const Vec3 viewport = ScreenToViewportPoint(camera, screen, Vec3(pixel, 0));
  return ViewportPointToRay(camera, screen, Vec2(viewport));
}

}  // namespace engine
