/*
 * Turns a lens mesh into a window onto another camera's picture by rewriting its texture
 * coordinates. The first enable captures the inputs: the gun camera, a private mesh, the authored
 * coordinates and three corners of the lens. Each Update projects those corners against the gun
 * camera's view and derives new coordinates from the authored ones, and LateUpdate binds the
 * picture itself. Without a lens or a camera the window step does nothing.
 */
#include "shooting/shooting_red_dot.h"

#include <algorithm>
#include <cmath>

#include "engine/det_math.h"
#include "engine/world.h"
#include "shooting/shooting_main_camera.h"
#include "shooting/shooting_player_controller.h"

ShootingRedDot::ShootingRedDot() : zoom(std::make_shared<ShootingPropertyValue>()) {}

void ShootingRedDot::OnEnable() {
  // Capturing again on a later enable would read coordinates already mapped to the window, and the
  // mapping would then be applied twice.
  if (captured_) return;
  captured_ = true;
  if (ShootingPlayerController* shooter = ShootingPlayerController::instance().get(); shooter && shooter->gunCamera())
    gunCamera = shooter->gunCamera();
  CaptureLens();
}

void ShootingRedDot::CaptureLens() {
  if (!lens) return;
  engine::MeshFilter* filter = lens->gameObject().GetComponent<engine::MeshFilter>();
  meshFilter = filter;
  if (!filter || !filter->sharedMesh) return;
  // The lens's coordinates are rewritten every frame: give this copy a mesh nobody else draws.
  filter->sharedMesh = std::make_shared<engine::Mesh>(*filter->sharedMesh);
  const engine::Mesh& mesh = *filter->sharedMesh;
  uvs = mesh.uv();
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  for (const engine::Vec3& p : mesh.positions()) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  upLeftPoint = engine::Vec3(minX, 0, maxZ);
  upRightPoint = engine::Vec3(maxX, 0, maxZ);
  downLeftPoint = engine::Vec3(minX, 0, minZ);
}

void ShootingRedDot::Update() { UpdateLensWindow(); }

void ShootingRedDot::UpdateLensWindow() {
  engine::Camera* camera = gunCamera.get();
  if (!lens || !camera) return;
  const engine::Transform& lensTransform = lens->transform();
  const engine::Transform& eye = camera->transform();

  // The gun camera's view rectangle at the lens's depth.
  const engine::Vec3 L = lensTransform.position();
  const engine::Vec3 G = eye.position();
  const engine::Vec3 F = eye.forward();
  // Distance along the viewing axis, not the straight-line distance: a lens 0.5 away at 60 degrees
  // off axis has depth 0.25.
  const float depth = glm::length(L - G) * engine::dmath::Cos(engine::math::Angle(L - G, F) * engine::math::kDeg2Rad);
  // Half the view's height, because half the field of view is used; at 90 degrees it equals the
  // depth.
  const float h = engine::dmath::Tan(camera->fieldOfView * 0.5f * engine::math::kDeg2Rad) * depth;
  const float halfWidth = h * camera->aspect();
  const engine::Vec3 centre = G + F * depth;
  const engine::Vec3 right = eye.right() * halfWidth;
  const engine::Vec3 up = eye.up() * h;
  const engine::Vec3 C1 = centre + right + up;  // upper right
  const engine::Vec3 C2 = centre - right - up;  // lower left
  const engine::Vec3 C3 = centre + right - up;  // lower right

  const engine::Vec3 UL = lensTransform.TransformPoint(upLeftPoint);
  const engine::Vec3 UR = lensTransform.TransformPoint(upRightPoint);
  const engine::Vec3 DL = lensTransform.TransformPoint(downLeftPoint);

  const float viewWidth = glm::length(C3 - C2);
  const float viewHeight = glm::length(C1 - C3);
  // Returning before the divisions leaves the coordinates of the previous frame on the mesh.
  if (viewWidth <= 0 || viewHeight <= 0) return;  // the lens sits in the camera's own plane
  // The angle at the view's lower-left corner splits the distance e into a part along the bottom
  // edge and a part up from it. With e 0.5, 60 degrees and a view width of 1, offsetU is 0.25.
  const float a = engine::math::Angle(DL - C2, C3 - C2) * engine::math::kDeg2Rad;
  const float e = glm::length(DL - C2);
  const float offsetU = e * engine::dmath::Cos(a) / viewWidth;
  const float offsetV = e * engine::dmath::Sin(a) / viewHeight;
  m_uSize = glm::length(UR - UL) / viewWidth;
  m_vSize = glm::length(UL - DL) / viewHeight;

  const ShootingPlayerController* shooter = ShootingPlayerController::instance().get();
  const bool centred = shooter && shooter->isAIControl();
  window_.resize(uvs.size());
  for (size_t i = 0; i < uvs.size(); ++i) {
    const engine::Vec2 uv = uvs[i];
    // Under computer control the lens's place on screen is ignored and the window sits
    // mid-picture: with m_uSize 0.4, u runs from 0.3 to 0.7.
    window_[i] = centred ? engine::Vec2(uv.x * m_uSize + (1 - m_uSize) / 2, uv.y * m_vSize + (1 - m_vSize) / 2)
                         : engine::Vec2(offsetU + uv.x * m_uSize, offsetV + uv.y * m_vSize);
  }
  if (engine::MeshFilter* filter = meshFilter.get(); filter && filter->sharedMesh) filter->sharedMesh->SetUV(window_);
}

void ShootingRedDot::LateUpdate() {
  if (!lens || !lens->sharedMaterial) return;
  // Binding every frame picks up a render texture that has been replaced.
  if (ShootingMainCamera* main = ShootingMainCamera::inter.get())
    lens->sharedMaterial->mainTexture = main->renderTexture();
}

void ShootingRedDot::OnTransformChildrenChanged() { gameObject().SetLayerRecursively(engine::layers::kWeapon); }
