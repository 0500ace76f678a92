#include "shooting/shooting_main_camera.h"

#include "engine/game_object.h"
#include "engine/world.h"

void ShootingMainCamera::Awake() {
  inter = this;
  m_camera = gameObject().GetComponent<engine::Camera>();
}

void ShootingMainCamera::LateUpdate() {
  const engine::Screen& screen = world().screen();
  if (screenWidth == screen.width && screenHeight == screen.height) return;
  screenWidth = screen.width;
  screenHeight = screen.height;
  // A fresh texture rather than a resize: whoever still holds the old one keeps a valid object.
  m_renderTexture = std::make_shared<engine::RenderTexture>(screenWidth, screenHeight);
  m_renderTexture->depthBuffer = true;
  if (m_camera) m_camera->targetTexture = m_renderTexture;
}

void ShootingMainCamera::OnDestroy() {
  if (m_camera) m_camera->targetTexture.reset();
  m_renderTexture.reset();
}
