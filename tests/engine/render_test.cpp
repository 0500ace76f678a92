// Rendering data: mesh versions, per-renderer materials, textures and the procedural helpers.
#include "engine/render.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/world.h"
#include "expect_near.h"

namespace engine {
namespace {

// One byte of quantisation, plus a little.
constexpr float kByte = 1.0f / 255.0f + 1e-6f;

// The channels are compared one by one with an absolute tolerance. The default is just over one
// 8-bit step, so a colour rounded to bytes still matches: 0.5 is stored as 128 and reads back as
// 0.502. A tolerance of 0 asks for exact equality.
void ExpectColor(Color actual, Color expected, float tolerance = kByte) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// A unit quad in the z = 0 plane, facing -z (towards a camera looking along +z).
void BuildQuad(Mesh& mesh, float size) {
  // Clear comes first because the mesh may already hold other geometry, and a leftover array of
  // another length would make it undrawable.
  mesh.Clear();
  mesh.SetPositions({{0, 0, 0}, {0, size, 0}, {size, size, 0}, {size, 0, 0}});
  mesh.SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  // Both triangles share the diagonal from corner 0 to corner 2. The winding sets the facing: at
  // size 2 the first has edges (0, 2, 0) and (2, 2, 0), whose cross product is (0, 0, -4), hence
  // -z.
  mesh.SetTriangles({0, 1, 2, 0, 2, 3});
}

TEST(Render, ASharedMeshRebuiltInPlaceShowsANewVersionToEveryUser) {
  World world;
  auto mesh = std::make_shared<Mesh>();
  BuildQuad(*mesh, 1);
  MeshFilter* a = world.CreateObject("a")->AddComponent<MeshFilter>();
  MeshFilter* b = world.CreateObject("b")->AddComponent<MeshFilter>();
  a->sharedMesh = mesh;
  b->sharedMesh = mesh;
  const uint64_t drawn = a->sharedMesh->version();  // what a renderer uploaded
  EXPECT_TRUE(mesh->drawable());

  BuildQuad(*mesh, 3);
  EXPECT_GT(b->sharedMesh->version(), drawn);
  ExpectNear(b->sharedMesh->bounds().max(), {3, 3, 0}, 1e-6f);
  EXPECT_TRUE(mesh->drawable());

  // Every setter bumps the version, one at a time.
  for (const auto& change :
       std::vector<std::function<void(Mesh&)>>{[](Mesh& m) { m.SetColors(std::vector<Color>(4, Color::White())); },
                                               [](Mesh& m) { m.SetNormals({}); },
                                               [](Mesh& m) { m.RecalculateNormals(); }, [](Mesh& m) { m.SetUV({}); },
                                               [](Mesh& m) {
                                                 m.SetTriangles({0, 1, 2});
                                               },
                                               [](Mesh& m) { m.SetPositions(m.positions()); },
                                               [](Mesh& m) {
                                                 m.SetGeometry(m.positions(), {}, {}, {0, 1, 2});
                                               }}) {
    // Read again for each change, because the changes pile up on the same mesh. Even storing the
    // positions it already holds counts as one.
    const uint64_t before = mesh->version();
    change(*mesh);
    EXPECT_EQ(mesh->version(), before + 1);
  }
}

// Each case starts from a fresh, drawable quad of four vertices and disturbs it through the
// setters. They accept arrays that disagree, as these do while a mesh is being filled one array at
// a time; drawable() is where it shows.
TEST(Render, MeshIsDrawableOnlyWhenItsArraysAgree) {
  struct Case {
    std::string name;
    std::function<void(Mesh&)> change;
    bool drawable;
  };
  const std::vector<Case> cases = {
      {"quad", [](Mesh&) {}, true},
      {"no triangles", [](Mesh& m) { m.SetTriangles({}); }, false},
      {"a partial triangle",
       [](Mesh& m) {
         m.SetTriangles({0, 1, 2, 0});
       },
       false},
      {"index out of range",
       [](Mesh& m) {
         m.SetTriangles({0, 1, 4});
       },
       false},
      {"too few colours", [](Mesh& m) { m.SetColors({Color::White()}); }, false},
      {"too few uvs",
       [](Mesh& m) {
         // An empty array counts as absent and is accepted, as the three-vertex cases below show,
         // but one that is present needs an entry per vertex.
         m.SetUV({{0, 0}});
       },
       false},
      {"shrunk below its triangles",
       [](Mesh& m) {
         m.SetPositions({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
       },
       false},
      {"shrunk with matching arrays",
       [](Mesh& m) {
         m.Clear();
         m.SetPositions({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
         m.SetTriangles({0, 1, 2});
       },
       true},
      {"whole geometry at once",
       [](Mesh& m) {
         // The arguments are positions, colours, uvs and triangles. The empty uv list has to
         // replace the quad's four uvs, which would not match three vertices.
         m.SetGeometry({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, std::vector<Color>(3, Color::White()), {}, {0, 1, 2});
       },
       true},
      {"whole geometry with a stray index",
       [](Mesh& m) {
         m.SetGeometry({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {}, {}, {0, 1, 3});
       },
       false},
      {"whole geometry with one colour too few",
       [](Mesh& m) {
         m.SetGeometry({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {Color::White(), Color::White()}, {}, {0, 1, 2});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh mesh;
    BuildQuad(mesh, 1);
    c.change(mesh);
    EXPECT_EQ(mesh.drawable(), c.drawable);
  }
}

TEST(Render, RecalculatedNormalsFaceTheSideTheTrianglesWindClockwiseTowards) {
  Mesh mesh;
  BuildQuad(mesh, 2);
  // A fifth vertex no triangle uses.
  std::vector<Vec3> positions = mesh.positions();
  positions.push_back({9, 9, 9});
  mesh.SetPositions(positions);
  mesh.SetUV({});
  mesh.RecalculateNormals();
  ASSERT_EQ(mesh.normals().size(), 5u);
  for (int i = 0; i < 4; ++i) ExpectNear(mesh.normals()[static_cast<size_t>(i)], {0, 0, -1}, 1e-6f);
  // No face adds to this vertex, so its sum has no length to divide by; it must come out as
  // exactly zero and not as NaN.
  ExpectNear(mesh.normals()[4], {0, 0, 0}, 0);

  // A tent: vertices shared by faces sum those faces' normals.
  mesh.Clear();
  mesh.SetPositions({{0, 0, 0}, {0, 1, 0}, {1, 1, 1}, {1, 0, 1}, {2, 1, 0}, {2, 0, 0}});
  mesh.SetTriangles({0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5});
  mesh.RecalculateNormals();
  ExpectNear(mesh.normals()[0], Vec3(1, 0, -1) / std::sqrt(2.0f), 1e-6f);
  ExpectNear(mesh.normals()[4], Vec3(-1, 0, -1) / std::sqrt(2.0f), 1e-6f);
  // Each left triangle has the cross product (1, 0, -1) and each right one (-1, 0, -1). Vertex 2
  // lies on the ridge, so it sums to (1, 0, -3), which is then normalised.
  ExpectNear(mesh.normals()[2], glm::normalize(Vec3(1, 0, -3)), 1e-6f);  // two faces on the left, one on the right
}

TEST(Render, EachRendererGetsItsOwnMaterialOnFirstUse) {
  World world;
  auto shared = std::make_shared<Material>();
  shared->color = Color(0, 0, 1);
  shared->SetFloat("_Metallic", 0.25f);
  MeshRenderer* a = world.CreateObject("a")->AddComponent<MeshRenderer>();
  MeshRenderer* b = world.CreateObject("b")->AddComponent<MeshRenderer>();
  a->sharedMaterial = shared;
  b->sharedMaterial = shared;

  // The first material() call copies the shared material and puts the copy in a's sharedMaterial.
  // Later calls return that same copy, so edits through this reference reach a alone.
  Material& own = a->material();
  own.color = Color(1, 0, 0);
  own.SetFloat("_Metallic", 0.9f);
  EXPECT_EQ(&a->material(), &own);  // made once
  EXPECT_TRUE(a->hasOwnMaterial());
  EXPECT_EQ(a->sharedMaterial.get(), &own);  // what the renderer draws for a
  // This has to be checked before b->material() is called, because that call swaps b's
  // sharedMaterial for a copy too.
  EXPECT_EQ(b->sharedMaterial, shared);
  EXPECT_EQ(shared->color, Color(0, 0, 1));
  EXPECT_FLOAT_EQ(shared->GetFloat("_Metallic"), 0.25f);
  EXPECT_FLOAT_EQ(b->material().GetFloat("_Metallic"), 0.25f);
  EXPECT_NE(&b->material(), &own);

  // Assigning another shared material drops the copy; the next material() copies the new one.
  auto gold = std::make_shared<Material>();
  gold->color = Color(1, 0.8f, 0);
  // From here on the reference own must not be used, as the copy behind it has been dropped.
  a->sharedMaterial = gold;
  EXPECT_FALSE(a->hasOwnMaterial());
  EXPECT_EQ(a->material().color, Color(1, 0.8f, 0));
  EXPECT_NE(a->sharedMaterial, gold);

  // No shared material at all: the copy starts as a default material.
  MeshRenderer* bare = world.CreateObject("bare")->AddComponent<MeshRenderer>();
  EXPECT_EQ(bare->material().color, Color::White());
  EXPECT_FALSE(bare->material().HasFloat("_Metallic"));
  EXPECT_FLOAT_EQ(bare->material().GetFloat("_Metallic", -1), -1);
}

TEST(Render, ARenderTextureIsBothACameraTargetAndAMaterialTexture) {
  World world;
  auto lens = std::make_shared<RenderTexture>(512, 512);
  Camera* scope = world.CreateObject("scope camera")->AddComponent<Camera>();
  scope->targetTexture = lens;
  Material glass;
  glass.mainTexture = lens;
  EXPECT_EQ(glass.mainTexture.get(), scope->targetTexture.get());
  EXPECT_EQ(glass.mainTexture->width(), 512);

  const uint64_t before = lens->version();
  lens->Resize(512, 512);
  EXPECT_EQ(lens->version(), before);  // same size: nothing to reallocate
  lens->Resize(256, 128);
  EXPECT_GT(lens->version(), before);
  // The aspect follows the target's current size, 256 / 128 = 2, without the texture being
  // assigned again.
  EXPECT_NEAR(scope->aspect(), 2, 1e-6f);
}

TEST(Render, TexturePixelsAreBottomUpBytesAndChangesBumpTheVersion) {
  Texture texture(3, 2, Color(0, 0, 0, 1));
  EXPECT_EQ(texture.pixels().size(), 24u);
  uint64_t version = texture.version();
  texture.SetPixel(2, 1, Color(1, 0.5f, 2, 0.25f));  // top-right; blue clamps
  EXPECT_GT(texture.version(), version);
  // Rows are stored from the bottom, so pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20 and takes
  // the last four.
  const std::vector<uint8_t> topRight(texture.pixels().begin() + 20, texture.pixels().end());
  // Channels are rounded to the nearest byte: 0.5 * 255 = 127.5 gives 128 and 0.25 * 255 = 63.75
  // gives 64, where truncation would give 127 and 63.
  EXPECT_EQ(topRight, (std::vector<uint8_t>{255, 128, 255, 64}));
  ExpectColor(texture.GetPixel(2, 1), Color(1, 0.5f, 1, 0.25f));
  ExpectColor(texture.GetPixel(3, 0), Color::Clear(), 0);  // outside
  texture.SetPixel(-1, 0, Color::White());                 // ignored

  version = texture.version();
  // One byte short of the 24 needed: the call is refused whole and the version stays as it was.
  EXPECT_FALSE(texture.SetPixels(std::vector<uint8_t>(23)));
  EXPECT_EQ(texture.version(), version);
  EXPECT_TRUE(texture.SetPixels(std::vector<uint8_t>(24, 255)));
  EXPECT_GT(texture.version(), version);
}

TEST(Render, GeneratedTexturesHaveTheExpectedPixels) {
  const Color red(1, 0, 0, 1);
  const Color sky(0.2f, 0.4f, 1, 1);
  const Color ground(0, 0, 0, 1);

  auto solid = textures::Solid(4, 4, sky);
  ExpectColor(solid->GetPixel(0, 0), sky);
  ExpectColor(solid->GetPixel(3, 3), sky);

  auto gradient = textures::VerticalGradient(2, 5, ground, sky);
  ExpectColor(gradient->GetPixel(1, 0), ground);
  // The end rows hold the end colours exactly, so row 2 of 5 is at 2 / (5 - 1) = 0.5, halfway from
  // ground to sky.
  ExpectColor(gradient->GetPixel(0, 2), Color(0.1f, 0.2f, 0.5f, 1));
  ExpectColor(gradient->GetPixel(1, 4), sky);

  auto circle = textures::FilledCircle(32, red);
  ExpectColor(circle->GetPixel(16, 16), red);
  ExpectColor(circle->GetPixel(1, 16), red);               // one pixel in from the left, at mid-height
  ExpectColor(circle->GetPixel(0, 0), Color(1, 0, 0, 0));  // the corner is clear, keeping the fill's colour
  ExpectColor(circle->GetPixel(31, 31), Color(1, 0, 0, 0));
  // A pixel straddling the rim mixes fill and background by how much of it the disc covers.
  auto disc = textures::FilledCircle(10, red, Color(0, 0, 1, 1));
  // Coverage is the radius minus the distance from the centre, plus half a pixel. Here the
  // distance is 3.5 * sqrt(2) = 4.95, so the coverage is about 0.55 and the pixel about (0.55, 0,
  // 0.45).
  const float coverage = 5 - glm::length(Vec2(3.5f)) + 0.5f;  // pixel (8, 8), centre (8.5, 8.5)
  ExpectColor(disc->GetPixel(8, 8), Color(coverage, 0, 1 - coverage, 1));

  auto panel = textures::RoundedRect(40, 20, 8, sky);
  ExpectColor(panel->GetPixel(20, 10), sky);
  ExpectColor(panel->GetPixel(0, 10), sky);  // straight edge: fully inside
  ExpectColor(panel->GetPixel(20, 0), sky);
  // The corner arc is centred on (8, 8), and this pixel's centre (0.5, 0.5) is 10.6 away, well
  // beyond the radius of 8.
  EXPECT_NEAR(panel->GetPixel(0, 0).a, 0, kByte);  // rounded-off corner
  EXPECT_NEAR(panel->GetPixel(39, 19).a, 0, kByte);
  EXPECT_NEAR(panel->GetPixel(8, 8).a, 1, kByte);  // the corner arc's centre
  // An oversized radius turns the short sides into half circles.
  auto pill = textures::RoundedRect(40, 20, 100, sky);
  // The radius of 100 is limited to half the short side, 10, so the left arc is centred on (10,
  // 10). Pixel (1, 10) is about 8.5 from it and fully inside; pixel (2, 2) is about 10.6 away,
  // more than half a pixel outside.
  EXPECT_NEAR(pill->GetPixel(1, 10).a, 1, kByte);
  EXPECT_NEAR(pill->GetPixel(2, 2).a, 0, kByte);
}

TEST(Render, LinearFogVisibility) {
  RenderSettings settings;
  EXPECT_EQ(settings.FogVisibility(1e6f), 1);  // fog off
  settings.fog = true;
  settings.fogStartDistance = 10;
  settings.fogEndDistance = 50;
  // Visibility falls linearly between the two distances and is clamped outside them: at 30 it is
  // (50 - 30) / (50 - 10) = 0.5.
  for (auto [distance, visibility] :
       std::vector<std::pair<float, float>>{{0, 1}, {10, 1}, {30, 0.5f}, {50, 0}, {80, 0}})
    EXPECT_NEAR(settings.FogVisibility(distance), visibility, 1e-6f) << distance;
  // With start and end equal the linear formula would divide by zero. The fog must become a hard
  // step instead: full visibility just before 10, none from 10 on.
  settings.fogEndDistance = 10;
  EXPECT_EQ(settings.FogVisibility(9.9f), 1);
  EXPECT_EQ(settings.FogVisibility(10), 0);
}

TEST(Render, LightShinesAlongItsForward) {
  World world;
  Light* sun = world.CreateObject("sun")->AddComponent<Light>();
  // A pitch of 90 degrees about x turns the forward axis from +z to -y.
  sun->transform().SetEulerAngles({90, 0, 0});  // pitched straight down
  ExpectNear(sun->direction(), {0, -1, 0}, 1e-6f);
}

}  // namespace
}  // namespace engine
