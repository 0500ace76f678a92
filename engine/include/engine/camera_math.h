#pragma once
// Pure camera math: projections and the mappings between world, viewport and screen space.
// Camera space: the camera looks along its +z with +y up (left-handed, like the world).
// Screen space: pixels, origin bottom-left, y up; `screen` is the pixel size of the whole screen.
// Viewport space: (0, 0) to (1, 1) over the camera's viewport rectangle.
// Calls need a non-empty viewport on a non-empty screen, 0 < fieldOfView < 180 and, for
// perspective cameras, nearClip > 0; the rectangle is used as given (not clipped to the screen).
#include "engine/math.h"

namespace engine {

struct CameraParams {
  Vec3 position{0};           // world units
  Quat rotation{1, 0, 0, 0};  // unit; the camera looks along rotation * +z
  bool orthographic = false;
  float fieldOfView = 60;      // degrees, vertical, perspective only
  float orthographicSize = 5;  // world units, half the viewport height, orthographic only
  float nearClip = 0.3f;       // world units along forward
  float farClip = 1000;        // world units along forward
  Rect viewport{0, 0, 1, 1};   // fractions of the screen
};

/// Width over height of the viewport in pixels; 1 when the viewport has no area (a minimised window).
float Aspect(const CameraParams& camera, Vec2 screen);
/// World to camera space (no scale).
Mat4 ViewMatrix(const CameraParams& camera);
/// Camera space to OpenGL clip space (depth -1 at nearClip, +1 at farClip), for the renderer.
Mat4 ProjectionMatrix(const CameraParams& camera, float aspect);

/// x, y in 0..1 over the viewport; z = distance along the camera's forward in world units.
/// Perspective: x, y are not finite for a point in the camera's own plane (z = 0).
Vec3 WorldToViewportPoint(const CameraParams& camera, Vec2 screen, Vec3 world);
/// Inverse of WorldToViewportPoint; viewport.z is the distance along forward.
Vec3 ViewportToWorldPoint(const CameraParams& camera, Vec2 screen, Vec3 viewport);
/// x, y in pixels, honouring the viewport rectangle; z = distance along forward.
Vec3 WorldToScreenPoint(const CameraParams& camera, Vec2 screen, Vec3 world);
/// Inverse of WorldToScreenPoint; pixel.z is the distance along forward.
Vec3 ScreenToWorldPoint(const CameraParams& camera, Vec2 screen, Vec3 pixel);
/// Pixels to viewport fractions; z passes through.
Vec3 ScreenToViewportPoint(const CameraParams& camera, Vec2 screen, Vec3 pixel);
/// Viewport fractions to pixels; z passes through.
Vec3 ViewportToScreenPoint(const CameraParams& camera, Vec2 screen, Vec3 viewport);

/// Ray through a pixel: origin on the near plane; direction unit length, away from the camera
/// position (perspective) or along forward (orthographic).
Ray ScreenPointToRay(const CameraParams& camera, Vec2 screen, Vec2 pixel);
/// Ray through a viewport point, as ScreenPointToRay.
Ray ViewportPointToRay(const CameraParams& camera, Vec2 screen, Vec2 viewport);

}  // namespace engine
