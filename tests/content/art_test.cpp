// Procedural art: shapes wind outwards, weapons and sights carry their named parts where the
// shooter expects them, the number atlas matches the face mesh's layout, faces read for every
// kind of colour vision, and scenery keeps clear of the line of fire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "art/meshes.h"
#include "art/rifles.h"
#include "art/scenery.h"
#include "art/sights.h"
#include "art/target_art.h"
#include "engine/math.h"
#include "engine/world.h"

namespace {

using namespace content::art;
using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr float kTol = 1e-4f;

// Every renderer under root, depth first.
std::vector<engine::MeshRenderer*> Renderers(GameObject& root) {
  std::vector<engine::MeshRenderer*> out;
  std::function<void(GameObject&)> walk = [&](GameObject& go) {
    if (auto* r = go.GetComponent<engine::MeshRenderer>()) out.push_back(r);
    for (engine::Transform* child : go.transform().children()) walk(child->gameObject());
  };
  walk(root);
  return out;
}

// World-space positions of every vertex drawn under root.
std::vector<Vec3> WorldVertices(GameObject& root) {
  std::vector<Vec3> out;
  for (engine::MeshRenderer* r : Renderers(root)) {
    auto* filter = r->gameObject().GetComponent<engine::MeshFilter>();
    for (Vec3 p : filter->sharedMesh->positions()) out.push_back(r->transform().TransformPoint(p));
  }
  return out;
}

::testing::AssertionResult AllDrawable(GameObject& root) {
  const auto renderers = Renderers(root);
  if (renderers.empty()) return ::testing::AssertionFailure() << root.name() << " draws nothing";
  for (engine::MeshRenderer* r : renderers) {
    auto* filter = r->gameObject().GetComponent<engine::MeshFilter>();
    if (!filter || !filter->sharedMesh || !filter->sharedMesh->drawable() || filter->sharedMesh->triangles().empty())
      return ::testing::AssertionFailure() << r->gameObject().name() << " has no drawable mesh";
    if (!r->sharedMaterial) return ::testing::AssertionFailure() << r->gameObject().name() << " has no material";
  }
  return ::testing::AssertionSuccess();
}

// Relative luminance (sRGB) and the contrast ratio of two colours, as accessibility guides define them.
float Luminance(Color c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(Color a, Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// ---------------------------------------------------------------- shapes

struct ClosedShape {
  const char* name;
  std::function<void(MeshBuilder&)> build;
  Vec3 centre;
};

// Closed convex shapes: every triangle, wound as built, must face away from the shape's centre,
// and the stored vertex normals must agree with the winding (lighting and culling both depend on it).
TEST(ArtMeshes, ConvexShapesWindOutwards) {
  const std::vector<ClosedShape> shapes = {
      {"box",
       [](MeshBuilder& m) {
         m.Box({1, 2, 3}, {0.4f, 0.2f, 0.8f});
       },
       {1, 2, 3}},
      {"bevel box",
       [](MeshBuilder& m) {
         m.BevelBox({0, 0, 0}, {0.3f, 0.2f, 1}, 0.05f);
       },
       {0, 0, 0}},
      {"cylinder along x",
       [](MeshBuilder& m) {
         m.Cylinder({-1, 0, 0}, {1, 0, 0}, 0.3f, 12);
       },
       {0, 0, 0}},
      {"cone along -y",
       [](MeshBuilder& m) {
         m.Cone({0, 1, 0}, {0, -1, 0}, 0.5f, 0, 10);
       },
       {0, 0.3f, 0}},
      {"frustum slanted",
       [](MeshBuilder& m) {
         m.Cone({0, 0, 0}, {0.5f, 0.5f, 1}, 0.3f, 0.1f, 9);
       },
       {0.2f, 0.2f, 0.45f}},
      {"sphere",
       [](MeshBuilder& m) {
         m.Sphere({0, 0, 5}, 2, 6, 10);
       },
       {0, 0, 5}},
      {"lathe closed",
       [](MeshBuilder& m) {
         m.Lathe({0, 0, 0}, {0, 0, 1}, {{0, 0}, {0, 0.2f}, {0.5f, 0.2f}, {0.6f, 0}}, 12);
       },
       {0, 0, 0.3f}},
      {"placed box",
       [](MeshBuilder& m) {
         m.SetPlacement({5, 0, 0}, engine::math::FromEuler({30, 45, 10})).Box({0, 0, 0}, {1, 1, 2});
       },
       {5, 0, 0}},
  };
  for (const ClosedShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    MeshBuilder m;
    shape.build(m);
    auto mesh = m.Build(shape.name);
    ASSERT_TRUE(mesh->drawable());
    ASSERT_FALSE(mesh->triangles().empty());
    const auto& p = mesh->positions();
    const auto& n = mesh->normals();
    const auto& t = mesh->triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
      const Vec3 face = glm::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
      if (glm::length(face) < 1e-9f) continue;
      const Vec3 centroid = (p[t[i]] + p[t[i + 1]] + p[t[i + 2]]) / 3.0f;
      EXPECT_GT(glm::dot(face, centroid - shape.centre), 0) << "triangle " << i / 3 << " faces inwards";
      for (int k = 0; k < 3; ++k) EXPECT_GT(glm::dot(face, n[t[i + k]]), 0) << "normal disagrees with winding";
    }
  }
}

// A concave outline (an L) extruded: the caps must cover exactly the outline's area on both
// faces, the sides must all face away from the inside.
TEST(ArtMeshes, ExtrudeCapsAConcaveOutline) {
  const std::vector<Vec2> outline = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};  // area 2 + 2 = 4
  for (bool reversed : {false, true}) {
    std::vector<Vec2> o = outline;
    if (reversed) std::reverse(o.begin(), o.end());
    MeshBuilder m;
    m.Extrude(o, -0.5f, 0.5f);
    auto mesh = m.Build("L");
    ASSERT_TRUE(mesh->drawable());
    float capArea[2] = {0, 0};
    const auto& p = mesh->positions();
    const auto& t = mesh->triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
      const Vec3 face = glm::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
      const Vec3 centroid = (p[t[i]] + p[t[i + 1]] + p[t[i + 2]]) / 3.0f;
      if (std::fabs(face.y) < 1e-6f && std::fabs(face.z) < 1e-6f) {  // a cap
        EXPECT_GT(face.x * centroid.x, 0) << "cap faces inwards";
        capArea[centroid.x > 0] += glm::length(face) * 0.5f;
      }
    }
    EXPECT_NEAR(capArea[0], 4, kTol);
    EXPECT_NEAR(capArea[1], 4, kTol);
  }
}

// ---------------------------------------------------------------- rifles

TEST(ArtRifles, EveryStyleCarriesItsMarkersWhereTheShooterExpectsThem) {
  for (int style = 0; style < kRifleStyles; ++style) {
    SCOPED_TRACE(RifleStyleName(style));
    engine::World world;
    GameObject* root = world.CreateObject("Weapon");
    const RifleParts parts = BuildRifle(world, *root, style);
    ASSERT_TRUE(parts.muzzle && parts.redDotMount && parts.viewOffset && parts.model && parts.hand);
    EXPECT_EQ(parts.hand->name(), "Hand");
    EXPECT_EQ(parts.muzzle->name(), "Muzzle");
    EXPECT_EQ(parts.redDotMount->name(), "RedDotMount");
    EXPECT_EQ(parts.viewOffset->name(), "ViewOffset");
    EXPECT_EQ(FindChild(*root, "Muzzle"), parts.muzzle.get());
    EXPECT_TRUE(AllDrawable(*root));
    EXPECT_EQ(parts.renderers.size(), Renderers(*root).size());

    const Vec3 muzzle = parts.muzzle->transform().localPosition();
    const Vec3 mount = parts.redDotMount->transform().localPosition();
    const Vec3 eye = parts.viewOffset->transform().localPosition();
    // The muzzle is on the bore, at the very front of the weapon, facing +z.
    EXPECT_NEAR(muzzle.x, 0, kTol);
    EXPECT_NEAR(muzzle.y, 0, kTol);
    EXPECT_GT(glm::dot(parts.muzzle->transform().forward(), Vec3(0, 0, 1)), 0.999f);
    float maxZ = -1e9f, minZ = 1e9f;
    const std::vector<Vec3> vertices = WorldVertices(*root);
    for (Vec3 v : vertices) maxZ = std::max(maxZ, v.z), minZ = std::min(minZ, v.z);
    EXPECT_NEAR(muzzle.z, maxZ, 0.01f) << "the muzzle is not at the barrel's end";
    EXPECT_NEAR(parts.length, muzzle.z - minZ, 0.02f);
    EXPECT_GT(parts.length, 0.75f);
    EXPECT_LT(parts.length, 1.4f);
    // The mount is on top, behind the muzzle; the eye point on its centre line, behind it.
    EXPECT_GT(mount.y, 0.015f);
    EXPECT_LT(mount.z, muzzle.z - 0.3f);
    EXPECT_NEAR(eye.x, mount.x, kTol);
    EXPECT_NEAR(eye.y, mount.y, kTol);
    EXPECT_LT(eye.z, mount.z);
    // The hand holds the grip: below the bore, between the butt and the mount.
    const Vec3 hand = parts.hand->transform().localPosition();
    EXPECT_LT(hand.y, -0.03f);
    EXPECT_GT(hand.z, muzzle.z - parts.length);
    EXPECT_LT(hand.z, mount.z + 0.1f);
    // Nothing ahead of the sight rises into the line of sight (the lowest sight's axis is 2.6 cm up).
    for (Vec3 v : vertices)
      if (v.z > mount.z + 0.06f) {
        ASSERT_LT(v.y, mount.y + 0.02f) << "a part at z " << v.z << " blocks the sight";
      }
    // Metal parts have a highlight value, at least one part is metal.
    int metal = 0;
    for (const auto& r : parts.renderers) metal += r->sharedMaterial->GetFloat("_Metallic") >= 0.5f;
    EXPECT_GE(metal, 1);
  }
}

TEST(ArtRifles, StylesAreDistinctAndRepeatable) {
  struct Shape {
    size_t vertices;
    Vec3 size;
  };
  std::vector<Shape> shapes;
  for (int style = 0; style < kRifleStyles; ++style) {
    engine::World world;
    GameObject* a = world.CreateObject("A");
    GameObject* b = world.CreateObject("B");
    BuildRifle(world, *a, style);
    BuildRifle(world, *b, style + kRifleStyles);  // wraps to the same style
    const auto va = WorldVertices(*a), vb = WorldVertices(*b);
    ASSERT_EQ(va.size(), vb.size());
    for (size_t i = 0; i < va.size(); ++i) ASSERT_EQ(va[i], vb[i]);
    Vec3 lo(1e9f), hi(-1e9f);
    for (Vec3 v : va) lo = glm::min(lo, v), hi = glm::max(hi, v);
    shapes.push_back({va.size(), hi - lo});
  }
  for (int i = 0; i < kRifleStyles; ++i)
    for (int j = i + 1; j < kRifleStyles; ++j) {
      const bool sameCount = shapes[i].vertices == shapes[j].vertices;
      const bool sameSize = glm::length(shapes[i].size - shapes[j].size) < 0.02f;
      EXPECT_FALSE(sameCount && sameSize) << RifleStyleName(i) << " looks like " << RifleStyleName(j);
    }
  EXPECT_EQ(RifleStyleName(-1), RifleStyleName(kRifleStyles - 1));
  EXPECT_EQ(std::set<std::string>({RifleStyleName(0), RifleStyleName(1), RifleStyleName(2), RifleStyleName(3),
                                   RifleStyleName(4), RifleStyleName(5)})
                .size(),
            static_cast<size_t>(kRifleStyles));
}

// ---------------------------------------------------------------- sights

TEST(ArtSights, LensLiesInItsXZPlaneWithUvsSpanningTheUnitSquareAndFacesTheEye) {
  for (int style = 0; style < kSightStyles; ++style) {
    SCOPED_TRACE(SightStyleName(style));
    engine::World world;
    GameObject* root = world.CreateObject("Sight");
    const SightParts parts = BuildSight(world, *root, style);
    ASSERT_TRUE(parts.lens && parts.lensMast && parts.viewPosition && parts.body);
    EXPECT_TRUE(AllDrawable(*root));
    auto* filter = parts.lens->gameObject().GetComponent<engine::MeshFilter>();
    ASSERT_TRUE(filter && filter->sharedMesh);
    const engine::Mesh& lens = *filter->sharedMesh;
    ASSERT_EQ(lens.uv().size(), lens.vertexCount());
    Vec2 uvLo(1e9f), uvHi(-1e9f);
    Vec3 lo(1e9f), hi(-1e9f);
    for (Vec3 p : lens.positions()) lo = glm::min(lo, p), hi = glm::max(hi, p);
    EXPECT_NEAR(hi.x - lo.x, parts.lensSize.x, kTol);
    EXPECT_NEAR(hi.z - lo.z, parts.lensSize.y, kTol);
    for (size_t i = 0; i < lens.vertexCount(); ++i) {
      const Vec3 p = lens.positions()[i];
      const Vec2 uv = lens.uv()[i];
      EXPECT_NEAR(p.y, 0, kTol);
      // u follows x and v follows z across the lens's extent: the lens window relies on it.
      EXPECT_NEAR(uv.x, (p.x - lo.x) / (hi.x - lo.x), 1e-3f);
      EXPECT_NEAR(uv.y, (p.z - lo.z) / (hi.z - lo.z), 1e-3f);
      uvLo = glm::min(uvLo, uv), uvHi = glm::max(uvHi, uv);
    }
    EXPECT_NEAR(uvLo.x, 0, 1e-3f);
    EXPECT_NEAR(uvLo.y, 0, 1e-3f);
    EXPECT_NEAR(uvHi.x, 1, 1e-3f);
    EXPECT_NEAR(uvHi.y, 1, 1e-3f);
    // Stood up: local +z is up, +x right, and the front face (local +y) looks back at the eye.
    const engine::Transform& t = parts.lens->transform();
    EXPECT_GT(glm::dot(t.rotation() * Vec3(0, 0, 1), Vec3(0, 1, 0)), 0.999f);
    EXPECT_GT(glm::dot(t.rotation() * Vec3(1, 0, 0), Vec3(1, 0, 0)), 0.999f);
    const auto& p = lens.positions();
    const auto& tri = lens.triangles();
    for (size_t i = 0; i < tri.size(); i += 3) {
      const Vec3 face = t.rotation() * glm::cross(p[tri[i + 1]] - p[tri[i]], p[tri[i + 2]] - p[tri[i]]);
      ASSERT_LT(face.z, 0) << "a lens triangle is culled from behind the sight";
    }
    // The eye point is the lens centre; the reticle surface sits just in front of the lens.
    const Vec3 centre = t.position();
    EXPECT_NEAR(parts.viewPosition->transform().localPosition().x, centre.x, kTol);
    EXPECT_NEAR(parts.viewPosition->transform().localPosition().y, centre.y, kTol);
    EXPECT_NEAR(centre.y, parts.lensHeight, kTol);
    EXPECT_LT(parts.lensMast->transform().position().z, centre.z);
    EXPECT_GT(parts.lensMast->transform().position().z, centre.z - 0.005f);
    EXPECT_EQ(parts.lens->sharedMaterial->shading, engine::Material::Shading::Unlit);
    EXPECT_FALSE(parts.lens->sharedMaterial->transparent);
    EXPECT_TRUE(parts.lensMast->sharedMaterial->transparent);
    EXPECT_TRUE(parts.lensMast->sharedMaterial->mainTexture);
  }
}

// The shooter brings (world position of ViewOffset + local position of ViewPosition) to the view's
// centre: on every rifle with every sight that point must lie on the lens's axis.
TEST(ArtSights, EyePointOfEveryRifleAndSightLiesOnTheLensAxis) {
  for (int style = 0; style < kRifleStyles; ++style)
    for (int sight = 0; sight < kSightStyles; ++sight) {
      SCOPED_TRACE(RifleStyleName(style) + " with " + SightStyleName(sight));
      engine::World world;
      GameObject* root = world.CreateObject("Weapon");
      const RifleParts rifle = BuildRifle(world, *root, style);
      GameObject* sightRoot = world.CreateObject("Sight", &rifle.redDotMount->transform());
      const SightParts parts = BuildSight(world, *sightRoot, sight);
      const Vec3 eye = rifle.viewOffset->transform().position() + parts.viewPosition->transform().localPosition();
      const Vec3 lens = parts.lens->transform().position();
      EXPECT_NEAR(eye.x, lens.x, kTol);
      EXPECT_NEAR(eye.y, lens.y, kTol);
      EXPECT_LT(eye.z, lens.z) << "the eye point is in front of the lens";
      EXPECT_GT(eye.z, lens.z - 0.2f);
    }
}

TEST(ArtSights, ReticleIsBrightInTheMiddleWithADarkOutlineAndClearElsewhere) {
  for (ReticleStyle style : {ReticleStyle::Dot, ReticleStyle::Cross, ReticleStyle::CircleDot})
    for (float aspect : {1.0f, 4.0f / 3.0f}) {
      SCOPED_TRACE(static_cast<int>(style));
      auto tex = ReticleTexture(256, style, {1, 0.2f, 0.1f, 1}, aspect);
      ASSERT_EQ(tex->width(), 256);
      EXPECT_EQ(tex->height(), static_cast<int>(std::lround(256 / aspect)));
      const int cx = tex->width() / 2, cy = tex->height() / 2;
      const Color centre = tex->GetPixel(cx, cy);
      EXPECT_GT(centre.a, 0.99f);
      EXPECT_GT(centre.r, 0.9f);
      // Walking right from the centre the mark ends in a dark, mostly opaque rim, then clears.
      bool sawDarkRim = false;
      int x = cx;
      while (x < cx + 40 && tex->GetPixel(x, cy).a > 0.5f) {
        const Color c = tex->GetPixel(x, cy);
        if (c.r < 0.15f && c.g < 0.15f && c.b < 0.15f) sawDarkRim = true;
        ++x;
      }
      if (style != ReticleStyle::Cross) {
        EXPECT_TRUE(sawDarkRim);  // the cross's arm runs on: checked below
      }
      const Color above = tex->GetPixel(cx, cy + static_cast<int>(tex->height() * 0.1f));
      if (style == ReticleStyle::Cross)
        EXPECT_GT(above.a, 0.5f) << "the cross has an upper arm";
      else
        EXPECT_LT(above.a, 0.01f);
      for (Vec2 corner : {Vec2(2, 2), Vec2(tex->width() - 3, tex->height() - 3)})
        EXPECT_EQ(tex->GetPixel(static_cast<int>(corner.x), static_cast<int>(corner.y)).a, 0);
    }
}

// ---------------------------------------------------------------- ring faces

TEST(ArtTargets, NumberCellsFollowTheFaceMeshLayout) {
  constexpr int kSize = 1024;
  for (int s = 1; s <= 32; ++s) {
    const engine::Rect cell = RingNumberCell(kSize, s);
    const int rho = static_cast<int>(std::ceil(s / 4.0));
    const int c = s - 4 * (rho - 1);
    EXPECT_FLOAT_EQ(cell.x / kSize, 0.5f + 0.125f * static_cast<float>(c - 1)) << s;
    EXPECT_FLOAT_EQ(cell.y / kSize, 0.125f * static_cast<float>(rho - 1)) << s;
    EXPECT_FLOAT_EQ(cell.width / kSize, 0.125f);
    EXPECT_FLOAT_EQ(cell.height / kSize, 0.125f);
  }
  // Value 12: u 0.875..1, v 0.25..0.375.
  const engine::Rect twelve = RingNumberCell(kSize, 12);
  EXPECT_FLOAT_EQ(twelve.x, 896);
  EXPECT_FLOAT_EQ(twelve.y, 256);
  for (int outside : {0, -1, 33, 100}) EXPECT_EQ(RingNumberCell(kSize, outside).width, 0) << outside;
}

TEST(ArtTargets, AtlasHasWhiteFacesInkedCellsAndClearGaps) {
  constexpr int kSize = 512;  // smaller than the default, same layout
  auto atlas = RingNumberAtlas(kSize);
  ASSERT_EQ(atlas->width(), kSize);
  ASSERT_EQ(atlas->height(), kSize);
  // The plain area under the ring faces: opaque white.
  for (int y = 0; y < kSize; y += 7)
    for (int x = 0; x < static_cast<int>(kSize * 0.3f); x += 7) ASSERT_EQ(atlas->GetPixel(x, y), Color::White());
  // Between the plain area and the grid, and along every cell border: clear.
  const int cell = kSize / 8;
  for (int y = 0; y < kSize; ++y) {
    ASSERT_EQ(atlas->GetPixel(kSize / 2 - 4, y).a, 0);
    for (int k = 0; k <= 4; ++k) {
      const int x = std::min(kSize / 2 + k * cell, kSize - 1);
      ASSERT_EQ(atlas->GetPixel(x, y).a, 0) << "column " << x << " row " << y;
    }
  }
  for (int k = 0; k <= 8; ++k) {
    const int y = std::min(k * cell, kSize - 1);
    for (int x = kSize / 2; x < kSize; ++x) ASSERT_EQ(atlas->GetPixel(x, y).a, 0) << "row " << y;
  }
  // Every cell holds bold white ink, and no two cells hold the same picture.
  std::set<std::vector<uint8_t>> pictures;
  for (int s = 1; s <= 32; ++s) {
    const engine::Rect r = RingNumberCell(kSize, s);
    int inked = 0;
    std::vector<uint8_t> alpha;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
        const Color c = atlas->GetPixel(x, y);
        alpha.push_back(engine::ToByte(c.a));
        if (c.a > 0.9f) {
          ++inked;
          ASSERT_EQ(c.r, 1.0f);
          ASSERT_EQ(c.g, 1.0f);
          ASSERT_EQ(c.b, 1.0f);
        }
      }
    const float share = static_cast<float>(inked) / (r.width * r.height);
    EXPECT_GT(share, 0.08f) << s << " is too thin to read at distance";
    EXPECT_LT(share, 0.6f) << s << " is a blot";
    pictures.insert(alpha);
  }
  EXPECT_EQ(pictures.size(), 32u);
  // The face material shows vertex colours over the atlas and cuts the digits out.
  auto material = RingFaceMaterial(atlas);
  EXPECT_EQ(material->mainTexture, atlas);
  EXPECT_TRUE(material->vertexColors);
  EXPECT_GT(material->alphaCutoff, 0);
  EXPECT_FALSE(material->transparent);
  // The middle of cell 12's right digit ("2" ends in a bottom bar) is inked.
  const engine::Rect twelve = RingNumberCell(kSize, 12);
  int inkedBottom = 0;
  for (int x = static_cast<int>(twelve.x + twelve.width * 0.55f); x < static_cast<int>(twelve.x + twelve.width * 0.9f);
       ++x)
    for (int y = static_cast<int>(twelve.y + twelve.height * 0.08f);
         y < static_cast<int>(twelve.y + twelve.height * 0.2f); ++y)
      inkedBottom += atlas->GetPixel(x, y).a > 0.9f;
  EXPECT_GT(inkedBottom, 0);
}

TEST(ArtTargets, ClassicFacesReadForEveryKindOfColourVision) {
  const Color highlight{1, 0.9215686f, 0.01568628f, 1};
  for (int rings : {5, 10}) {
    SCOPED_TRACE(rings);
    const std::vector<RingStyle> styles = ClassicRingStyles(rings);
    ASSERT_EQ(styles.size(), static_cast<size_t>(rings));
    for (int i = 0; i < rings; ++i) {
      const RingStyle& s = styles[static_cast<size_t>(i)];
      EXPECT_EQ(s.ring, rings - i) << "the centre scores most";
      EXPECT_TRUE(s.showRing);
      EXPECT_GE(Contrast(s.color, s.fontColor), 4.5f) << "number unreadable on ring " << s.ring;
      EXPECT_GT(std::fabs(s.color.r - highlight.r) + std::fabs(s.color.g - highlight.g) +
                    std::fabs(s.color.b - highlight.b),
                0.5f)
          << "ring " << s.ring << " hides the highlight flash";
      if (i > 0 && !(styles[static_cast<size_t>(i - 1)].color == s.color)) {
        EXPECT_GE(Contrast(styles[static_cast<size_t>(i - 1)].color, s.color), 1.8f)
            << "rings " << s.ring + 1 << " and " << s.ring << " differ by hue alone";
      }
    }
    std::set<std::vector<float>> bands;
    for (const RingStyle& s : styles) bands.insert({s.color.r, s.color.g, s.color.b});
    EXPECT_EQ(bands.size(), 5u);
  }
}

TEST(ArtTargets, HoleDecalIsADarkHoleInATornRimOnAClearQuadFacingTheShooter) {
  auto tex = HoleDecalTexture(128);
  const Color centre = tex->GetPixel(64, 64);
  EXPECT_GT(centre.a, 0.99f);
  EXPECT_LT(centre.r + centre.g + centre.b, 0.3f);
  EXPECT_EQ(tex->GetPixel(1, 1).a, 0);
  EXPECT_EQ(tex->GetPixel(126, 126).a, 0);
  // Along some ray out of the centre, a light rim lies between the hole and the clear.
  int lightRims = 0;
  for (int ray = 0; ray < 16; ++ray) {
    const float a = engine::math::kPi * 2 * static_cast<float>(ray) / 16;
    for (float r = 0; r < 62; r += 1) {
      const Color c = tex->GetPixel(64 + static_cast<int>(std::cos(a) * r), 64 + static_cast<int>(std::sin(a) * r));
      if (c.a > 0.8f && c.r > 0.6f) {
        ++lightRims;
        break;
      }
    }
  }
  EXPECT_GE(lightRims, 12);
  auto mesh = HoleDecalMesh(0.06f);
  ASSERT_TRUE(mesh->drawable());
  for (Vec3 n : mesh->normals()) EXPECT_NEAR(n.z, -1, kTol);
  for (Vec2 uv : mesh->uv()) EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1);
  EXPECT_NEAR(mesh->bounds().size().x, 0.06f, kTol);
  EXPECT_TRUE(HoleDecalMaterial()->transparent);
}

// ---------------------------------------------------------------- stands and rigs

TEST(ArtTargets, StandsHoldTheFaceWhereTheRigsNeedIt) {
  constexpr float kRadius = 0.8f;
  engine::World world;
  for (StandStyle style : {StandStyle::Wooden, StandStyle::Metal}) {
    GameObject* root = world.CreateObject("Stand");
    const StandParts still = BuildTargetStand(world, *root, style, kRadius);
    ASSERT_TRUE(still.mount);
    EXPECT_TRUE(AllDrawable(*root));
    EXPECT_FALSE(still.moving);
    EXPECT_NEAR(still.mount->transform().position().y, kRadius + 0.4f, kTol);
    // Nothing of the stand stands in front of the face.
    for (Vec3 v : WorldVertices(*root))
      if (std::hypot(v.x, v.y - (kRadius + 0.4f)) < kRadius) {
        EXPECT_GT(v.z, 0);
      }
  }
  {
    GameObject* root = world.CreateObject("Rail");
    const StandParts rail = BuildSlideRail(world, *root, 6, kRadius);
    ASSERT_TRUE(rail.mount && rail.moving);
    EXPECT_TRUE(AllDrawable(*root));
    EXPECT_TRUE(rail.mount->transform().IsChildOf(rail.moving->transform()));
    EXPECT_GT(rail.travel, 4);
    EXPECT_LT(rail.travel, 6);
  }
  {
    GameObject* root = world.CreateObject("Rising");
    const StandParts post = BuildRisingPost(world, *root, kRadius);
    ASSERT_TRUE(post.mount && post.moving);
    EXPECT_TRUE(AllDrawable(*root));
    // Raised, the whole face shows above the parapet; lowered by travel, none of it does.
    float parapetTop = 0;
    for (Vec3 v : WorldVertices(*FindChild(*root, "Parapet"))) parapetTop = std::max(parapetTop, v.y);
    const float raised = post.mount->transform().position().y;
    EXPECT_GT(raised - kRadius, parapetTop);
    post.moving->transform().SetLocalPosition({0, -post.travel, 0});
    EXPECT_LT(post.mount->transform().position().y + kRadius, parapetTop);
  }
  {
    GameObject* root = world.CreateObject("Drop");
    const StandParts frame = BuildDropFrame(world, *root, 5, 4, kRadius);
    ASSERT_TRUE(frame.mount);
    EXPECT_TRUE(AllDrawable(*root));
    EXPECT_NEAR(frame.mount->transform().position().y + kRadius, 4 - 0.1f - 0.3f, kTol);
    EXPECT_GT(frame.mount->transform().position().y - kRadius, 0);
  }
}

// ---------------------------------------------------------------- scenery

TEST(ArtScenery, SetsKeepClearOfTheLineOfFireAndInsideTheSky) {
  for (int set = 0; set < kScenerySets; ++set) {
    engine::World world;
    GameObject* root = world.CreateObject("Scenery");
    const SceneryParts parts = BuildScenery(world, *root, set);
    SCOPED_TRACE(parts.look.name);
    ASSERT_TRUE(parts.sky && parts.ground && parts.sun);
    EXPECT_TRUE(AllDrawable(*root));
    EXPECT_EQ(parts.sky->GetComponent<engine::MeshRenderer>()->sharedMaterial->GetFloat("_Fog", 1), 0);
    // The look is in the world.
    const engine::RenderSettings& settings = world.service<engine::RenderSettings>();
    EXPECT_TRUE(settings.fog);
    EXPECT_EQ(settings.fogColor, parts.look.fogColor);
    EXPECT_EQ(settings.ambientLight, parts.look.ambient);
    EXPECT_EQ(parts.sun->color, parts.look.sunColor);
    // Targets at level 12's far end (109 units) stay mostly clear of the fog.
    EXPECT_GT(settings.FogVisibility(109), 0.7f);
    for (const auto& prop : parts.props) {
      ASSERT_TRUE(prop);
      if (prop->name() == "Lane") continue;  // flat on the ground, it is the line of fire's floor
      for (Vec3 v : WorldVertices(*prop)) {
        const bool inCorridor = std::fabs(v.x) < 10 && v.z > -2 && v.z < 118 && v.y > 0.05f;
        ASSERT_FALSE(inCorridor) << prop->name() << " vertex (" << v.x << ", " << v.y << ", " << v.z << ")";
        ASSERT_LT(std::hypot(v.x, v.z), kSkyRadius) << prop->name() << " pokes through the sky";
      }
    }
  }
}

TEST(ArtScenery, SetsDifferRepeatAndLeaveTheEngineGeneratorAlone) {
  std::set<std::vector<float>> fogs;
  for (int set = 0; set < kScenerySets; ++set) {
    engine::World a, b, untouched;
    BuildScenery(a, *a.CreateObject("S"), set);
    BuildScenery(b, *b.CreateObject("S"), set + kScenerySets);
    const auto va = WorldVertices(*a.Find("S")), vb = WorldVertices(*b.Find("S"));
    ASSERT_EQ(va.size(), vb.size());
    for (size_t i = 0; i < va.size(); ++i) ASSERT_EQ(va[i], vb[i]);
    // Building scenery draws nothing from the engine's generator (spawning rigs draw from it).
    EXPECT_EQ(a.random().Next32(), untouched.random().Next32());
    const Color fog = SceneryLookOf(set).fogColor;
    fogs.insert({fog.r, fog.g, fog.b});
  }
  EXPECT_EQ(fogs.size(), static_cast<size_t>(kScenerySets));
  EXPECT_EQ(SceneryLookOf(-1).name, SceneryLookOf(kScenerySets - 1).name);
}

}  // namespace
