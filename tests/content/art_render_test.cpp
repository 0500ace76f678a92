// The art through the real renderer (offscreen): a sky that is not flattened by the fog, and a lens
// whose picture is the right way up as the shooter looks through it. Coarse checks of regions and
// colours, not goldens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "art/meshes.h"
#include "art/scenery.h"
#include "art/sights.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "sdl/image.h"
#include "sdl/platform.h"

namespace {

using namespace content::art;
using engine::Color;
using engine::GameObject;
using engine::Vec3;

class ArtRender : public ::testing::Test {
 protected:
  static constexpr int kWidth = 100, kHeight = 200;

  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sdl::UseLocalShaderCache();
  }
  void SetUp() override {
    engine::Log::SetEcho(false);
    sdl::WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.audio = false;
    platform.emplace(world, o);
  }
  void TearDown() override { platform.reset(); }

  sdl::Pixels Draw() {
    platform->Render();
    sdl::Pixels pixels = platform->ReadPixels();
    platform->Present();
    return pixels;
  }
  engine::Camera* Camera(Vec3 position, Vec3 lookAt, float fov) {
    GameObject* go = world.CreateObject("Camera");
    go->transform().SetPosition(position);
    go->transform().LookAt(lookAt);
    auto* camera = go->AddComponent<engine::Camera>();
    camera->fieldOfView = fov;
    camera->nearClipPlane = 0.01f;
    camera->farClipPlane = 1000;
    camera->backgroundColor = Color::Black();
    return camera;
  }

  engine::World world;
  std::optional<sdl::Platform> platform;
};

TEST_F(ArtRender, SkyShowsItsGradientAboveTheFoggedGround) {
  GameObject* root = world.CreateObject("Scenery");
  const SceneryParts parts = BuildScenery(world, *root, 0);
  Camera({0, 1.6f, 0}, {0, 1.6f + 20, 60}, 60);  // from 12 degrees down to 48 up
  const sdl::Pixels px = Draw();
  const Color top = px.At(kWidth / 2, kHeight - 2);
  const Color zenith = parts.look.skyZenith, fog = parts.look.fogColor;
  // Near 48 degrees up, the dome is far nearer its zenith colour than the fog's.
  auto distance = [](Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
  EXPECT_LT(distance(top, zenith), distance(top, fog)) << top.r << ", " << top.g << ", " << top.b;
  EXPECT_GT(top.b, top.r + 0.2f);
  // At the bottom of the view the meadow is green, never sky or clear colour.
  const Color bottom = px.At(kWidth / 2, 2);
  EXPECT_GT(bottom.g, bottom.r);
  EXPECT_GT(bottom.g, bottom.b);
}

TEST_F(ArtRender, LensPictureIsUprightThroughEverySight) {
  for (int style = 0; style < kSightStyles; ++style) {
    SCOPED_TRACE(SightStyleName(style));
    GameObject* root = world.CreateObject("Sight");
    root->transform().SetPosition({10.0f * static_cast<float>(style), 0, 0});
    const SightParts parts = BuildSight(world, *root, style);
    // A picture: red upper half, blue lower half.
    auto picture = std::make_shared<engine::Texture>(8, 8, Color{0, 0, 1, 1});
    for (int y = 4; y < 8; ++y)
      for (int x = 0; x < 8; ++x) picture->SetPixel(x, y, {1, 0, 0, 1});
    picture->filterMode = engine::FilterMode::Point;
    parts.lens->sharedMaterial->mainTexture = picture;
    parts.lensMast->gameObject().SetActive(false);  // the reticle would cover the centre
    const Vec3 lens = parts.lens->transform().position();
    engine::Camera* camera = Camera(lens + Vec3(0, 0, -0.15f), lens, 20);
    const sdl::Pixels px = Draw();
    // The lens fills the middle of the view: red above its centre, blue below.
    const Color above = px.At(kWidth / 2, kHeight / 2 + 8), below = px.At(kWidth / 2, kHeight / 2 - 8);
    EXPECT_GT(above.r, 0.9f);
    EXPECT_LT(above.b, 0.1f);
    EXPECT_GT(below.b, 0.9f);
    EXPECT_LT(below.r, 0.1f);
    world.Destroy(&camera->gameObject());
    world.Destroy(root);
    world.Step(1.0 / 60);
  }
}

}  // namespace
