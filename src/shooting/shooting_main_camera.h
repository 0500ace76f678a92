#pragma once
// On the main camera: renders it into a screen-sized texture (with a depth buffer) that the sight's
// lens and the background quad show. Rebuilt when the screen size changes, checked after every
// per-frame step (LateUpdate).
#include <memory>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/render.h"

class ShootingMainCamera : public engine::Component {
 public:
  /// The live instance: written at creation, the last created wins. Test it before use.
  static inline engine::Ref<ShootingMainCamera> inter;

  /// The texture the camera draws into; null before the first late step.
  const std::shared_ptr<engine::RenderTexture>& renderTexture() const { return m_renderTexture; }
  engine::Camera* camera() const { return m_camera.get(); }
  /// The screen size (pixels) the texture was made for; 0 before the first.
  int screenWidth = 0;
  int screenHeight = 0;

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Camera> m_camera;
  std::shared_ptr<engine::RenderTexture> m_renderTexture;
};
