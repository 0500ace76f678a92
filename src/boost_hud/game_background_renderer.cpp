/*
 * Builds a quad that exactly fills an orthographic camera's view and gives its material the main
 * camera's texture every frame. The first enable finds the parts and builds the quad; LateUpdate
 * rebuilds it when the screen size differs from the recorded one.
 */
#include "boost_hud/game_background_renderer.h"

#include <memory>

#include "engine/game_object.h"
#include "engine/world.h"
#include "shooting/shooting_main_camera.h"

void GameBackgroundRenderer::OnEnable() {
  if (built_) return;
  built_ = true;
  m_camera = gameObject().GetComponent<engine::Camera>();
  m_backgroundMesh = gameObject().GetComponentInChildren<engine::MeshFilter>(true);
  if (m_camera) {
    m_camera->orthographic = true;
    m_camera->orthographicSize = kOrthographicSize;
  }
  BuildQuad();
}

void GameBackgroundRenderer::BuildQuad() {
  const engine::Screen& screen = world().screen();
  // Recorded before the early return, so a failed build is not tried again every frame, only after
  // the next size change.
  builtWidth_ = screen.width;
  builtHeight_ = screen.height;
  engine::MeshFilter* filter = m_backgroundMesh.get();
  if (!filter || screen.height <= 0) return;
  const float size = m_camera ? m_camera->orthographicSize : kOrthographicSize;
  // Half the width follows the aspect ratio: a 1920 by 1080 screen with size 1 gives about 1.78,
  // so the quad is about 3.56 by 2 units.
  const float a = static_cast<float>(screen.width) / static_cast<float>(screen.height) * size;
  const float b = size;
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "GameBackground";
  mesh->SetGeometry({{-a, b, 0}, {a, b, 0}, {-a, -b, 0}, {a, -b, 0}}, {}, {{0, 1}, {1, 1}, {0, 0}, {1, 0}},
                    {0, 1, 2, 2, 1, 3});
  filter->sharedMesh = std::move(mesh);
}

void GameBackgroundRenderer::LateUpdate() {
  const engine::Screen& screen = world().screen();
  if (screen.width != builtWidth_ || screen.height != builtHeight_) BuildQuad();
  engine::MeshFilter* filter = m_backgroundMesh.get();
  if (!filter) return;
  engine::MeshRenderer* renderer = filter->gameObject().GetComponent<engine::MeshRenderer>();
  ShootingMainCamera* main = ShootingMainCamera::inter.get();
  if (renderer && renderer->sharedMaterial && main) renderer->sharedMaterial->mainTexture = main->renderTexture();
}
