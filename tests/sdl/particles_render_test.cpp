// Screenshots of particles, trails and cut-out materials.
#include <gtest/gtest.h>

#include "engine/particles.h"
#include "sdl_fixture.h"

namespace sdltest {
namespace {

constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr float kTol = 0.03f;

class ParticlesRenderTest : public SdlTest {
 protected:
  /// A still burst of white particles at a world point (pixel ((x + 5) * 10, (y + 10) * 10)).
  engine::ParticleSystem* Burst(Vec3 at, int layer = 0, engine::ParticleBlend blend = engine::ParticleBlend::Additive) {
    engine::BuildScope scope(world);
    GameObject* go = world.CreateObject("sparks");
    go->transform().SetPosition(at);
    go->SetLayer(layer);
    auto* system = go->AddComponent<engine::ParticleSystem>();
    system->bursts = {{0, 10}};
    system->startSpeed = 0;
    system->startSize = 2;  // 20 pixels across
    system->startLifetime = 10;
    system->blend = blend;
    return system;
  }
};

TEST_F(ParticlesRenderTest, BurstDrawsBrightPixelsWhereItIs) {
  OrthoCamera("Main", kBlack);
  Burst({-2, 5, 20});  // pixel (30, 150)
  const sdl::Pixels shot = Draw();
  EXPECT_EQ(platform->renderer().stats().particles, 10);
  EXPECT_GT(shot.Mean({27, 147, 6, 6}).r, 0.9f) << "the centre of the burst is bright";
  EXPECT_TRUE(Near(shot.Mean({60, 20, 30, 60}), kBlack, kTol)) << "elsewhere nothing is drawn";
  EXPECT_TRUE(Near(shot.Mean({50, 147, 6, 6}), kBlack, kTol)) << "the dot ends at its size";
}

TEST_F(ParticlesRenderTest, ParticlesHonourDepthAndCullingMasks) {
  OrthoCamera("Main", kBlack, ~(1u << engine::layers::kWeapon));
  Quad("Wall", {0, 0, 10}, {10, 4}, FlatMaterial(kRed));  // pixels y 80..120, in front
  Burst({0, 0, 30});                                      // behind the wall
  Burst({0, 6, 5});                                       // in front of nothing, pixel (50, 160)
  Burst({0, -6, 5}, engine::layers::kWeapon);             // a layer this camera does not draw
  const sdl::Pixels shot = Draw();
  EXPECT_TRUE(Near(shot.Mean({45, 95, 10, 10}), kRed, kTol)) << "hidden behind the wall";
  EXPECT_GT(shot.Mean({47, 157, 6, 6}).g, 0.9f);
  EXPECT_TRUE(Near(shot.Mean({45, 35, 10, 10}), kBlack, kTol)) << "culled by the camera's mask";
}

TEST_F(ParticlesRenderTest, TrailDrawsARibbonBehindAMovingObject) {
  OrthoCamera("Main", kBlack);
  GameObject* bullet = world.CreateObject("bullet");
  bullet->transform().SetPosition({-4, -5, 20});  // the trail starts where the object is
  auto* trail = bullet->AddComponent<engine::TrailRenderer>();
  trail->time = 10;
  trail->startWidth = trail->endWidth = 1;  // 10 pixels
  trail->endColor = Color::White();
  for (int i = 0; i <= 20; ++i) {  // from x = -4 to x = 4 along y = -5 (pixel row 50)
    bullet->transform().SetPosition({-4.0f + 0.4f * static_cast<float>(i), -5, 20});
    world.Step(1.0 / 60.0);
  }
  const sdl::Pixels shot = Draw();
  EXPECT_GT(shot.Mean({15, 47, 70, 6}).r, 0.9f) << "the ribbon along the path";
  EXPECT_TRUE(Near(shot.Mean({15, 70, 70, 20}), kBlack, kTol)) << "nothing off the path";
  EXPECT_TRUE(Near(shot.Mean({0, 45, 8, 10}), kBlack, kTol)) << "nothing before the start";
}

TEST_F(ParticlesRenderTest, CutOutShowsWhatIsBehindThroughItsHoleAndKeepsDepthElsewhere) {
  // Opaque red with a transparent middle half.
  auto texture = std::make_shared<engine::Texture>(8, 8, kRed);
  texture->filterMode = engine::FilterMode::Point;
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) texture->SetPixel(x, y, Color::Clear());
  for (float cutoff : {0.5f, 0.0f}) {
    SCOPED_TRACE(cutoff);
    OrthoCamera("Main", kBlack);
    auto material = FlatMaterial(Color::White());
    material->mainTexture = texture;
    material->alphaCutoff = cutoff;
    GameObject* front = Quad("Numbers", {0, 0, 10}, {10, 10}, material);  // pixels 0..100 x 50..150
    // Farther away and drawn after the cut-out: only depth keeps it from covering the red.
    GameObject* back = Quad("Behind", {0, 0, 50}, {10, 10}, FlatMaterial(kGreen));
    const sdl::Pixels shot = Draw();
    EXPECT_TRUE(Near(shot.Mean({10, 60, 10, 80}), kRed, kTol)) << "opaque part, green behind it hidden";
    if (cutoff > 0)
      EXPECT_TRUE(Near(shot.Mean({35, 85, 30, 30}), kGreen, kTol)) << "through the hole";
    else
      EXPECT_TRUE(Near(shot.Mean({35, 85, 30, 30}), kBlack, kTol)) << "without cut-out the hole is drawn and hides it";
    for (GameObject* go : {front, back, world.Find("Main")}) world.Destroy(go);
    world.Step(1.0 / 60.0);
  }
}

}  // namespace
}  // namespace sdltest
