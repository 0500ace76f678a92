#pragma once
// A full-screen quad showing the main camera's render texture, drawn by a camera of its own.
//
// Camera order (Camera::depth, lower first): the main camera draws the world into its render
// texture first (ShootingMainCamera; depth -2), then the background camera clears the screen and
// draws this quad (depth -1, culling only the quad's layer), then the weapon camera draws the
// weapon and sight over it (layer 8, depth 0, clearing depth only). The sight's lens samples the
// same texture, so the lens and the background always show the same frame.
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/render.h"

class GameBackgroundRenderer : public engine::Component {
 public:
  /// Orthographic half-height given to the camera (world units); the quad fills its view.
  static constexpr float kOrthographicSize = 1.0f;

  engine::Camera* camera() const { return m_camera.get(); }
  engine::MeshFilter* backgroundMesh() const { return m_backgroundMesh.get(); }

 protected:
  /// The first enable makes the camera orthographic and builds the quad.
  void OnEnable() override;
  /// Shows the main camera's current render texture; rebuilds the quad after a screen resize so
  /// it keeps filling the view.
  void LateUpdate() override;

 private:
  void BuildQuad();

  engine::Ref<engine::Camera> m_camera;
  engine::Ref<engine::MeshFilter> m_backgroundMesh;
  bool built_ = false;
  int builtWidth_ = 0;
  int builtHeight_ = 0;
};
