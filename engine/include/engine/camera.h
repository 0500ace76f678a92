#pragma once
// Cameras: what the platform renderer draws from, and the world / viewport / screen mappings the
// game aims and places things with. Every mapping reads the transform at the time of the call.
// Screen points are pixels of the camera's target (the screen, or its target texture), origin
// bottom-left; viewport points are 0..1 over the camera's viewport; z is distance along forward.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/camera_math.h"
#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class RenderTexture;

class Camera : public Component {
 public:
  enum class ClearFlags { Color, DepthOnly, Nothing };

  float fieldOfView = 60;  // degrees, vertical, perspective only; in (0, 180)
  bool orthographic = false;
  float orthographicSize = 5;                 // world units, half the view height, orthographic only
  float nearClipPlane = 0.3f;                 // world units along forward; > 0 for perspective
  float farClipPlane = 1000;                  // world units along forward
  float depth = 0;                            // draw order: lower depths are drawn first
  ClearFlags clearFlags = ClearFlags::Color;  // what the target is cleared to before drawing
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  uint32_t cullingMask = ~0u;                    // bit n set: objects on layer n are drawn
  Rect viewport{0, 0, 1, 1};                     // fractions of the target
  std::shared_ptr<RenderTexture> targetTexture;  // null: the screen
  bool isMain = false;                           // tagged as the main camera (set by scene data)

  ~Camera() override;

  /// Pixel size of what this camera draws into: the target texture when set, else the screen.
  Vec2 targetSize() const;
  /// The viewport in pixels of the target.
  Rect pixelRect() const;
  /// Width over height of the viewport in pixels; 1 when it has no area.
  float aspect() const;
  /// The camera as pure camera math sees it, from the transform's current world pose.
  CameraParams params() const;
  /// World to camera space (no scale).
  Mat4 viewMatrix() const;
  /// Camera space to OpenGL clip space at the current aspect.
  Mat4 projectionMatrix() const;

  Vec3 WorldToScreenPoint(Vec3 world) const;
  /// pixel.z is the distance along forward.
  Vec3 ScreenToWorldPoint(Vec3 pixel) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  /// viewport.z is the distance along forward.
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToViewportPoint(Vec3 pixel) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  /// Ray from the near plane through the pixel; unit direction.
  Ray ScreenPointToRay(Vec2 pixel) const;
  Ray ViewportPointToRay(Vec2 viewport) const;

  /// The earliest-created enabled camera tagged isMain on an active object, or nullptr.
  static Camera* main(World& world);
  /// Enabled cameras on active objects, by depth (creation order among equal depths).
  static std::vector<Camera*> AllCameras(World& world);

 protected:
  // Registration with the world's camera list; cameras are leaf types.
  void Awake() final;
  void OnDestroy() final;

 private:
  class Registry;
  Registry* registry_ = nullptr;
};

}  // namespace engine
