#pragma once
// A red-dot sight. Its lens shows the part of the main camera's full-screen picture that lies
// behind the lens as the gun camera sees it: each frame the lens's texture coordinates are mapped
// onto the screen rectangle the lens covers. The main camera is zoomed further than the gun camera
// while aiming, so the lens shows a magnified view around the aiming line.
//
// The lens mesh lies in its local x-z plane with authored texture coordinates spanning [0, 1]. The
// sight gives its lens a mesh of its own on first enable, so rewriting the coordinates never
// touches another copy of the sight.
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "shooting/shooting_item.h"

class ShootingRedDot : public ShootingItem {
 public:
  ShootingRedDot();

  // configured (scene data)
  /// The sight's eye point; its local position is added to the weapon's eye point when aiming.
  engine::Ref<engine::GameObject> viewPosition;
  /// The lens surface showing the zoomed picture (mesh in its local x-z plane).
  engine::Ref<engine::MeshRenderer> lens;
  /// A second lens surface whose object carries a Vok_TweenRuntime (played when aiming starts).
  engine::Ref<engine::MeshRenderer> lensMast;
  /// Taken from the shooter when first enabled (kept as set when there is no shooter).
  engine::Ref<engine::Camera> gunCamera;
  /// A displayed property; the match does not read it. Never null.
  std::shared_ptr<ShootingPropertyValue> zoom;

  // lens window state
  /// The lens's mesh filter and its authored texture coordinates.
  engine::Ref<engine::MeshFilter> meshFilter;
  std::vector<engine::Vec2> uvs;
  /// Corners of the lens's bounding rectangle, lens-local (the rectangle always holds the origin).
  engine::Vec3 upLeftPoint{0};
  engine::Vec3 upRightPoint{0};
  engine::Vec3 downLeftPoint{0};

  /// Lens width and height as fractions of the gun camera's view at the lens's depth.
  float uSize() const { return m_uSize; }
  float vSize() const { return m_vSize; }

  /// Recomputes the window and writes the lens's texture coordinates (the per-frame step).
  void UpdateLensWindow();

 protected:
  void OnEnable() override;
  void Update() override;
  /// Binds the main camera's render texture to the lens's material.
  void LateUpdate() override;
  /// Puts this object and every descendant on the weapon layer (8).
  void OnTransformChildrenChanged() override;

 private:
  void CaptureLens();

  float m_uSize = 0;
  float m_vSize = 0;
  bool captured_ = false;
  std::vector<engine::Vec2> window_;  // reused every frame
};
