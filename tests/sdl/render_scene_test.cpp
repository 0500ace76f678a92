// Screenshots of the renderer's world pass: cameras, masks, targets, fog, light, rebuilt meshes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/texture_cells.h"
#include "sdl_fixture.h"

namespace sdltest {
namespace {

using engine::Camera;
using Shading = engine::Material::Shading;

// Small scenes are built in the fixture's world, drawn, and judged by the colour of pixel
// rectangles given as x, y, width, height. The usual orthographic camera shows 10 x 20 world units
// in 100 x 200 pixels, so world (x, y) lands on pixel ((x + 5) * 10, (y + 10) * 10), counted from
// the lower left. Samples keep clear of edges, so a rectangle should hold one flat colour.
// Cameras, materials and render settings have to be in place before the draw that reads them; the
// last test goes through the run loop and reads its screenshot file instead.
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlack{0, 0, 0, 1};
// A camera with this mask and one with its complement share no layer, so each object belongs to
// exactly one of the two.
constexpr uint32_t kWeaponBit = 1u << engine::layers::kWeapon;
// About five steps of an 8-bit colour channel, which leaves room for rounding.
constexpr float kTol = 0.02f;

using RenderSceneTest = SdlTest;

TEST_F(RenderSceneTest, WeaponLayerIsDrawnOnlyByTheWeaponCameraAndOnTop) {
  OrthoCamera("World", kBlue, ~kWeaponBit, 0);
  Camera* weapon = OrthoCamera("Weapon", kBlack, kWeaponBit, 1);
  // Keeps the colours of the first camera but drops its depth. With the old depth kept, the gun at
  // z 50 would lose to the ground at z 10.
  weapon->clearFlags = Camera::ClearFlags::DepthOnly;
  // The lower half is a world object; the weapon sits behind it in depth, in the middle of it.
  Quad("Ground", {0, -5, 10}, {10, 10}, FlatMaterial(kRed));
  // Covers pixels 30 to 70 both ways, so the 30-pixel sample from 35 lies wholly inside it.
  Quad("Gun", {0, -5, 50}, {4, 4}, FlatMaterial(kGreen), engine::layers::kWeapon);

  sdl::Pixels shot = Draw();
  EXPECT_TRUE(Near(shot.Mean({10, 150, 80, 40}), kBlue, kTol)) << "upper half: world camera's background";
  EXPECT_TRUE(Near(shot.Mean({5, 10, 20, 80}), kRed, kTol)) << "lower half beside the weapon: world object";
  EXPECT_TRUE(Near(shot.Mean({35, 35, 30, 30}), kGreen, kTol)) << "the weapon, drawn over nearer world geometry";

  weapon->gameObject().SetActive(false);
  shot = Draw();
  EXPECT_TRUE(Near(shot.Mean({35, 35, 30, 30}), kRed, kTol)) << "without the weapon camera layer 8 is not drawn at all";
}

struct ClearCase {
  Camera::ClearFlags flags;
  Color emptyRightHalf;  // the second camera's viewport where it draws nothing
  Color hiddenSpot;      // where its object lies behind the first camera's nearer quad
};

class ClearModeTest : public SdlTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearModeTest, SecondCameraInTheRightHalfClearsAsAsked) {
  const ClearCase c = GetParam();
  OrthoCamera("First", kBlue, ~kWeaponBit, 0);
  Camera* second = OrthoCamera("Second", kBlack, kWeaponBit, 1);
  // Pixels x 50 to 100. glClear pays no heed to the GL viewport, so a clear that is not confined
  // to this area as well would wipe the first camera's left half; the blue check there catches
  // that.
  second->viewport = {0.5f, 0, 0.5f, 1};
  second->clearFlags = c.flags;
  // Spans the full width at z 10, in front of the far quad at z 50. The second camera's clear mode
  // alone decides which of them shows at y 40 to 60 in the right half.
  Quad("Near", {0, -5, 10}, {10, 4}, FlatMaterial(kRed));                            // pixels y 30..70
  Quad("Far", {0, -5, 50}, {10, 2}, FlatMaterial(kGreen), engine::layers::kWeapon);  // pixels y 40..60
  Quad("Top", {0, 5, 50}, {10, 2}, FlatMaterial(kGreen), engine::layers::kWeapon);   // pixels y 140..160

  const sdl::Pixels shot = Draw();
  EXPECT_TRUE(Near(shot.Mean({5, 170, 40, 20}), kBlue, kTol)) << "left half is the first camera's alone";
  EXPECT_TRUE(Near(shot.Mean({15, 42, 30, 16}), kRed, kTol)) << "the second camera never draws into the left half";
  EXPECT_TRUE(Near(shot.Mean({55, 170, 40, 20}), c.emptyRightHalf, kTol));
  EXPECT_TRUE(Near(shot.Mean({60, 142, 30, 16}), kGreen, kTol)) << "its own object where nothing is in front";
  EXPECT_TRUE(Near(shot.Mean({60, 42, 30, 16}), c.hiddenSpot, kTol));
}

// Color paints the right half black and resets depth, so the green quad shows. DepthOnly keeps the
// blue but still resets depth, so green shows again. Nothing keeps both, and the red quad's nearer
// depth rejects the green one.
INSTANTIATE_TEST_SUITE_P(Flags, ClearModeTest,
                         ::testing::Values(ClearCase{Camera::ClearFlags::Color, kBlack, kGreen},
                                           ClearCase{Camera::ClearFlags::DepthOnly, kBlue, kGreen},
                                           ClearCase{Camera::ClearFlags::Nothing, kBlue, kRed}),
                         [](const auto& test) {
                           // Test names have to be unique within a suite, so a further flag needs
                           // its own case here: under default it would also be called Nothing.
                           switch (test.param.flags) {
                             case Camera::ClearFlags::Color: return std::string("Color");
                             case Camera::ClearFlags::DepthOnly: return std::string("DepthOnly");
                             default: return std::string("Nothing");
                           }
                         });

TEST_F(RenderSceneTest, CamerasDrawInDepthOrderNotCreationOrder) {
  Camera* late = OrthoCamera("CreatedFirstDrawnLast", kRed, ~0u, 5);
  late->viewport = {0, 0, 1, 0.5f};
  // Fills the whole window. Drawn in creation order it would come last and its blue background
  // would wipe out the red lower half.
  OrthoCamera("CreatedLastDrawnFirst", kBlue, ~0u, -5);
  const sdl::Pixels shot = Draw();
  EXPECT_TRUE(Near(shot.Mean({10, 10, 80, 80}), kRed, kTol));
  EXPECT_TRUE(Near(shot.Mean({10, 110, 80, 80}), kBlue, kTol));
}

TEST_F(RenderSceneTest, RenderTextureShowsItsCameraPictureOnAQuadAndInAnImage) {
  constexpr Color kYellow{1, 1, 0, 1};
  constexpr Color kMagenta{1, 0, 1, 1};
  auto view = std::make_shared<engine::RenderTexture>(32, 32);
  view->filterMode = engine::FilterMode::Point;
  // A camera far away looks at a magenta square on yellow; its picture goes into the texture.
  Camera* spot = OrthoCamera("Spot", kYellow, ~0u, -1, {1000, 0, 0});
  spot->orthographicSize = 2;
  spot->targetTexture = view;
  Quad("Subject", {1000, 0, 5}, {2, 2}, FlatMaterial(kMagenta));    // the middle half of the picture
  Quad("Corner", {998.5f, 1.5f, 5}, {1, 1}, FlatMaterial(kGreen));  // its upper-left quarter corner

  OrthoCamera("Main", kBlack);
  auto screen = FlatMaterial(Color::White());
  screen->mainTexture = view;
  Quad("Screen", {0, 4, 10}, {8, 8}, screen);  // pixels x 10..90, y 100..180
  engine::Transform& canvas = PixelCanvas();
  ImageAt(canvas, {10, 10, 80, 80}, Color::White(), engine::ui::MakeSprite("View", view));

  const sdl::Pixels shot = Draw();
  for (float y : {100.0f, 10.0f}) {
    SCOPED_TRACE(y == 100 ? "quad in the world" : "interface image");
    EXPECT_TRUE(Near(shot.Mean({35, y + 25, 30, 30}), kMagenta, kTol)) << "the middle shows the subject";
    EXPECT_TRUE(Near(shot.Mean({12, y + 62, 16, 16}), kGreen, kTol)) << "upper-left corner: the marker, right way up";
    EXPECT_TRUE(Near(shot.Mean({12, y + 2, 16, 16}), kYellow, kTol)) << "lower-left corner: background";
    EXPECT_TRUE(Near(shot.Mean({72, y + 62, 16, 16}), kYellow, kTol)) << "upper-right corner: background";
  }
  EXPECT_TRUE(Near(shot.At(95, 190), kBlack, kTol)) << "the main camera's own background around them";
}

TEST_F(RenderSceneTest, FogTakesFarSurfacesToTheFogColourAndLeavesNearOnes) {
  engine::RenderSettings& fog = world.service<engine::RenderSettings>();
  fog.fog = true;
  fog.fogColor = {0.5f, 0.6f, 0.7f, 1};
  fog.fogStartDistance = 10;
  fog.fogEndDistance = 40;
  OrthoCamera("Main", kBlack);
  // Three red squares side by side at growing distance (x -3, 0, 3 -> pixels 20, 50, 80).
  const float depths[3] = {5, 25, 80};
  for (int i = 0; i < 3; ++i) Quad("Square", {static_cast<float>(i - 1) * 3, 0, depths[i]}, {2, 2}, FlatMaterial(kRed));

  const sdl::Pixels shot = Draw();
  for (int i = 0; i < 3; ++i) {
    const Vec3 centre{static_cast<float>(i - 1) * 3, 0, depths[i]};
    // Fog goes by straight-line distance from the origin, not by depth alone. The squares lie
    // about 5.8, 25 and 80.1 away, against a fog range of 10 to 40: clear, half fogged and fully
    // fogged.
    const float visible = fog.FogVisibility(glm::length(centre));
    const Color expected = engine::math::Lerp(fog.fogColor, kRed, visible);
    SCOPED_TRACE("square at depth " + std::to_string(depths[i]) + ", visibility " + std::to_string(visible));
    EXPECT_TRUE(Near(shot.Mean({static_cast<float>(20 + 30 * i) - 4, 96, 8, 8}), expected, 0.03f));
  }
  // Written out by hand, since the loop above takes its expectation from FogVisibility itself: (40
  // - 25) / 30 = 0.5, and midway between fog (0.5, 0.6, 0.7) and red is (0.75, 0.3, 0.35).
  EXPECT_TRUE(Near(shot.Mean({42, 92, 16, 16}), {0.75f, 0.3f, 0.35f, 1}, 0.03f)) << "half way: visibility 0.5";
}

struct LightCase {
  const char* name;
  Shading shading;
  Vec3 lightEuler;  // the light travels along rotation * +z
  float metallic;
  // For lit cases without a highlight this is surface * (ambient + cosine of the light's angle),
  // with the cosine cut off at 0 and the result at 1. Head on, the factor is 1.2: 0.5 gives 0.6,
  // 0.8 gives 0.96 and 1.0 stays at 1. At 60 degrees it is 0.7, and from behind the ambient 0.2 is
  // all that is left.
  Color expected;
};

class LightingTest : public SdlTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LightingTest, LitSurfacesAddDiffuseLightToAmbient) {
  const LightCase c = GetParam();
  world.service<engine::RenderSettings>().ambientLight = {0.2f, 0.2f, 0.2f, 1};
  GameObject* sun = world.CreateObject("Sun");
  sun->transform().SetEulerAngles(c.lightEuler);
  sun->AddComponent<engine::Light>()->intensity = 1;
  OrthoCamera("Main", kBlack);
  auto material = FlatMaterial({0.5f, 0.8f, 1.0f, 1}, c.shading);
  // Cases that differ in this value alone expect different colours head on, so it has to reach the
  // shading.
  material->SetFloat("_Metallic", c.metallic);
  Quad("Panel", {0, 0, 10}, {8, 8}, material);
  const sdl::Pixels shot = Draw();
  EXPECT_TRUE(Near(shot.Mean({40, 90, 20, 20}), c.expected, 0.02f));
}

// Surface (0.5, 0.8, 1.0) facing -z; ambient 0.2.
INSTANTIATE_TEST_SUITE_P(
    Cases, LightingTest,
    ::testing::Values(LightCase{"Unlit", Shading::Unlit, {0, 0, 0}, 0, {0.5f, 0.8f, 1.0f, 1}},
                      LightCase{"HeadOn", Shading::Lit, {0, 0, 0}, 0, {0.6f, 0.96f, 1.0f, 1}},
                      LightCase{"At60Degrees", Shading::Lit, {0, 60, 0}, 0, {0.35f, 0.56f, 0.7f, 1}},
                      LightCase{"FromBehind", Shading::Lit, {0, 180, 0}, 0, {0.1f, 0.16f, 0.2f, 1}},
                      LightCase{"MetalHeadOnHasAHighlight", Shading::Lit, {0, 0, 0}, 1, {1, 1, 1, 1}},
                      LightCase{"MetalFromBehindHasNoHighlight", Shading::Lit, {0, 180, 0}, 1, {0.1f, 0.16f, 0.2f, 1}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RenderSceneTest, BackFacesAreCulled) {
  OrthoCamera("Main", kBlack);
  Quad("Front", {-2.5f, 0, 10}, {4, 4}, FlatMaterial(kGreen));
  // Same material as the front quad, so without culling this area would be green too; only the
  // winding differs.
  Quad("Back", {2.5f, 0, 10}, {4, 4}, FlatMaterial(kGreen), 0, QuadMesh({4, 4}, true));
  const sdl::Pixels shot = Draw();
  EXPECT_TRUE(Near(shot.Mean({15, 90, 20, 20}), kGreen, kTol)) << "wound clockwise towards the camera";
  EXPECT_TRUE(Near(shot.Mean({65, 90, 20, 20}), kBlack, kTol)) << "wound the other way";
}

TEST_F(RenderSceneTest, SharedMeshRebuiltInPlaceIsDrawnAsRebuiltOnTheNextFrame) {
  OrthoCamera("Main", kBlack);
  auto mesh = QuadMesh({4, 4});
  // One colour per vertex, in the order lower left, upper left, upper right, lower right. The
  // colour, position and UV lists in these tests all follow it.
  mesh->SetColors(std::vector<Color>(4, kRed));
  auto material = FlatMaterial(Color::White());
  material->vertexColors = true;
  Quad("A", {-2.5f, 0, 10}, {}, material, 0, mesh);
  Quad("B", {2.5f, 0, 10}, {}, material, 0, mesh);

  sdl::Pixels shot = Draw();
  EXPECT_TRUE(Near(shot.Mean({15, 90, 20, 20}), kRed, kTol));
  EXPECT_EQ(platform->renderer().stats().meshUploads, 1) << "one upload for both users";
  // The picture is dropped; this draw only renews the statistics, which count the uploads of the
  // latest frame.
  Draw();
  EXPECT_EQ(platform->renderer().stats().meshUploads, 0) << "unchanged meshes stay uploaded";

  mesh->SetColors({kBlue, kBlue, kGreen, kGreen});  // left edge blue, right edge green
  shot = Draw();
  EXPECT_EQ(platform->renderer().stats().meshUploads, 1);
  // Left edges of the two 40-pixel quads. The colour runs from blue to green across them, so
  // samples 1 and 38 pixels in are only about 96 percent pure, hence the wider tolerance.
  for (float x : {5.0f, 55.0f}) {
    EXPECT_TRUE(Near(shot.At(static_cast<int>(x) + 1, 100), kBlue, 0.1f)) << "x " << x;
    EXPECT_TRUE(Near(shot.At(static_cast<int>(x) + 38, 100), kGreen, 0.1f)) << "x " << x;
  }

  // Rebuilt smaller: the old corners are gone.
  mesh->SetPositions({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  shot = Draw();
  // Quad A shrank from pixels 5..45 by 80..120 to 15..35 by 90..110, so this spot was covered
  // before and is now background.
  EXPECT_TRUE(Near(shot.Mean({6, 81, 6, 6}), kBlack, kTol));
  // The middle is a blend of blue and green, so it is only checked to be drawn at all.
  EXPECT_FALSE(Near(shot.At(25, 100), kBlack, kTol));
}

TEST_F(RenderSceneTest, TextureSamplingFollowsFilterAndWrapSettings) {
  OrthoCamera("Main", kBlack);
  auto texture = std::make_shared<engine::Texture>(2, 1, kRed);
  texture->SetPixel(1, 0, kGreen);
  texture->filterMode = engine::FilterMode::Point;
  texture->wrapMode = engine::WrapMode::Repeat;
  auto mesh = QuadMesh({8, 4});
  mesh->SetUV({{0, 0}, {0, 1}, {2, 1}, {2, 0}});  // the texture twice across
  auto material = FlatMaterial(Color::White());
  material->mainTexture = texture;
  Quad("Tiles", {0, 0, 10}, {}, material, 0, mesh);  // pixels x 10..90
  const sdl::Pixels shot = Draw();
  const float quarters[4] = {20, 40, 60, 80};
  const Color expected[4] = {kRed, kGreen, kRed, kGreen};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(Near(shot.At(static_cast<int>(quarters[i]) - 5, 100), expected[i], kTol)) << i;
}

TEST_F(RenderSceneTest, DesktopCoreContextDrawsTheSamePicture) {
  world.service<engine::RenderSettings>().ambientLight = {0.2f, 0.2f, 0.2f, 1};
  world.CreateObject("Sun")->AddComponent<engine::Light>();
  OrthoCamera("Main", kBlue);
  Quad("Lit", {-2.5f, 0, 10}, {4, 4}, FlatMaterial({0.5f, 0.8f, 1, 1}, Shading::Lit));
  Quad("Unlit", {2.5f, 0, 10}, {4, 4}, FlatMaterial(kRed));
  ImageAt(PixelCanvas(), {10, 150, 80, 30}, {1, 1, 1, 0.5f});
  // Makes sure that the first picture really comes from an ES context; otherwise the comparison
  // could pit desktop against desktop.
  ASSERT_TRUE(platform->glEs());
  const sdl::Pixels es = Draw();

  sdl::WindowOptions desktop = Small();
  desktop.desktopGl = true;
  // The scene stays in the world while the platform is started anew, so the second picture shows
  // the same objects, and the first is already held in es.
  Start(desktop);
  EXPECT_FALSE(platform->glEs()) << platform->glVersion();
  const sdl::Pixels core = Draw();
  // In order: the lit quad, the unlit quad, the half-transparent image over blue, and bare
  // background. Only the two pictures are compared, so no colours are worked out here.
  for (Rect r : {Rect{15, 90, 20, 20}, Rect{65, 90, 20, 20}, Rect{20, 155, 60, 20}, Rect{0, 0, 100, 20}})
    EXPECT_TRUE(Near(core.Mean(r), es.Mean(r), 0.01f)) << r.x << ", " << r.y;
}

TEST_F(RenderSceneTest, ScreenSizeIsTheDrawableAndRunWritesTheLastFrame) {
  EXPECT_EQ(world.screen().width, kWidth);
  EXPECT_EQ(world.screen().height, kHeight);
  OrthoCamera("Main", {0.2f, 0.4f, 0.6f, 1});
  const std::string path = ::testing::TempDir() + "sdl_run_shot.png";
  // A file left by an earlier run would let the test pass without a new screenshot. The result is
  // ignored because having nothing to delete is normal.
  std::remove(path.c_str());
  sdl::RunOptions run;
  run.maxFrames = 3;
  run.fixedStep = 1.0 / 60.0;
  run.pace = false;
  run.screenshotPath = path;
  EXPECT_EQ(platform->Run(run), 3u);
  EXPECT_EQ(world.time().frameCount, 3u);
  // Three steps of the fixed 1/60 s make 0.05 s of world time, however long the run really took.
  EXPECT_NEAR(world.time().realtime, 3.0 / 60.0, 1e-9);
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr) << "no screenshot at " << path;
  unsigned char signature[8] = {};
  EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
  std::fclose(file);
  // A PNG file begins with byte 0x89 followed by these three letters, so the check starts at index
  // 1. The buffer starts as zeros, so a short read fails here too.
  EXPECT_EQ(signature[1], 'P');
  EXPECT_EQ(signature[2], 'N');
  EXPECT_EQ(signature[3], 'G');
}

}  // namespace
}  // namespace sdltest
