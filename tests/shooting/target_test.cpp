// The ring target and its procedural face: ring lookup and boundaries, random points inside a ring,
// the face mesh (segments, closing edge, number quads and atlas cells, winding), the highlight blink
// on real time, per-copy faces, and the impact feedback with and without the shooter's chain.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/save_manager.h"
#include "audio/sound_manager.h"
#include "audio/vok_audio.h"
#include "engine/audio.h"
#include "engine/render.h"
#include "engine/template.h"
#include "engine/world.h"
#include "match/game_controller.h"
#include "shooting/round_target_renderer.h"
#include "shooting/shooting_bullet.h"
#include "shooting/shooting_gun.h"
#include "shooting/shooting_player_controller.h"
#include "shooting/shooting_target.h"

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Compared with exact equality in the highlight tests, so the components must be the very values
// the blink writes and not merely a similar yellow.
constexpr Color kYellow{1, 0.9215686f, 0.01568628f, 1};
// Each entry gets a colour of its own, and none is the highlight yellow, so a vertex colour is
// enough to tell which entry it belongs to and whether it is lit.
const Color kRingColors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}};

/// Rings 10, 9, 8, 7, 6 from the centre out (or the given values), each in its own colour.
std::vector<RingData> Rings(const std::vector<int>& values = {10, 9, 8, 7, 6}) {
  std::vector<RingData> rings;
  for (size_t i = 0; i < values.size(); ++i) {
    RingData data;
    data.ring = values[i];
    data.color = kRingColors[i % 5];
    // The red part grows by 0.1 per entry, so a number quad can be traced back to its ring by its
    // colour alone.
    data.fontColor = Color(0.1f * static_cast<float>(i), 0, 0, 1);
    rings.push_back(data);
  }
  return rings;
}

/// A ring target at position with a built face child.
ShootingTarget* MakeTarget(World& world, Vec3 position = Vec3(0), std::vector<RingData> rings = Rings(),
                           bool face = true) {
  GameObject* go = world.CreateObject("Target");
  go->transform().SetPosition(position);
  auto* target = go->AddComponent<ShootingTarget>();
  // The rings and the material are set before the face is added, because adding it builds the mesh
  // at once from what the target holds. Later edits do not show until a redraw is requested.
  target->ringDatas = std::move(rings);
  target->roundMaterial = std::make_shared<engine::Material>();
  if (face) target->AddRoundTargetRenderer();
  return target;
}

// Dereferences the renderer and its mesh, so it may only be used on a target that has a face.
const engine::Mesh& Face(const ShootingTarget* target) { return *target->roundTargetRenderer()->mesh(); }

/// The colour of entry k's first vertex (segment 0): 3 vertices for the disc, then 4 per ring.
Color EntryColor(const ShootingTarget* target, int k) {
  // Works on the first segment only, where the entries lie one after another: entry 0 starts at
  // vertex 0, entry 1 at 3 and entry 2 at 7.
  return Face(target).colors()[static_cast<size_t>(k == 0 ? 0 : 3 + 4 * (k - 1))];
}

void ExpectVec(Vec3 actual, Vec3 expected, float tol = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

}  // namespace

// ---------------------------------------------------------------- ring lookup

TEST(RingTarget, GetRingTakesTheRingByDistanceWithBoundariesToTheOuterRing) {
  World world;
  const ShootingTarget* atOrigin = MakeTarget(world);
  const ShootingTarget* placed = MakeTarget(world, Vec3(4, 2, 30));
  struct Case {
    Vec3 offset;
    int ring;
  };
  // Five entries share a radius of 1, so each ring is 0.2 wide. An offset of 0.19 is still in the
  // first ring, while exactly 0.2 already belongs to the next one out. By the same rule exactly
  // 1.0 is off the target and scores 0.
  const Case cases[] = {
      {{0, 0, 0}, 10},     {{0.19f, 0, 0}, 10}, {{0.2f, 0, 0}, 9},  {{0, -0.2f, 0}, 9},
      {{0.39f, 0, 0}, 9},  {{0, 0.4f, 0}, 8},   {{0.6f, 0, 0}, 7},  {{-0.81f, 0, 0}, 6},
      {{0.999f, 0, 0}, 6}, {{1.0f, 0, 0}, 0},   {{1.05f, 0, 0}, 0}, {{0, -40, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(atOrigin->GetRing(c.offset), c.ring) << "offset (" << c.offset.x << ", " << c.offset.y << ")";
  }
  // Away from the origin only the distance from the target's own position counts.
  EXPECT_EQ(placed->GetRing(Vec3(4, 2, 30) + Vec3(0, 0.15f, 0)), 10);
  EXPECT_EQ(placed->GetRing(Vec3(4, 2, 30) + Vec3(0.5f, 0, 0)), 8);
  EXPECT_EQ(placed->GetRing(Vec3(4, 2, 30) + Vec3(1.05f, 0, 0)), 0);
  EXPECT_EQ(placed->GetRing(Vec3(0)), 0);
}

// The target type decides before the rings are looked at. Mesh returns its score even 100 units
// away, and Organs returns 0 although its rings are filled in. A ring target with no entries also
// scores 0.
TEST(RingTarget, MeshScoresEverywhereOrgansNothingAndNoRingsNothing) {
  World world;
  ShootingTarget* mesh = MakeTarget(world);
  mesh->targetType = ShootingTargetType::Mesh;
  mesh->score = 37;
  ShootingTarget* organs = MakeTarget(world);
  organs->targetType = ShootingTargetType::Organs;
  ShootingTarget* bare = MakeTarget(world, Vec3(0), {});
  for (Vec3 p : {Vec3(0), Vec3(0.5f, 0, 0), Vec3(100, 0, 0)}) {
    EXPECT_EQ(mesh->GetRing(p), 37);
    EXPECT_EQ(organs->GetRing(p), 0);
    EXPECT_EQ(bare->GetRing(p), 0);
  }
  // GetRingData takes a position in the list, not a ring value. Index 4 is the outermost entry
  // with value 6, and anything outside 0 to 4 gives a null pointer that callers have to check.
  EXPECT_EQ(bare->GetRingData(0), nullptr);
  EXPECT_EQ(mesh->GetRingData(5), nullptr);
  EXPECT_EQ(mesh->GetRingData(-1), nullptr);
  ASSERT_NE(mesh->GetRingData(4), nullptr);
  EXPECT_EQ(mesh->GetRingData(4)->ring, 6);
}

TEST(RingTarget, GetRingPositionDrawsRadiusThenDirectionInsideTheRing) {
  World world;
  const Vec3 centre(1, 3, 25);
  const ShootingTarget* target = MakeTarget(world, centre);
  // The width of one ring: radius 1 divided by five entries. Value 10 is entry 0 and covers 0 to
  // 0.2, while value 8 is entry 2 and covers 0.4 to 0.6.
  const float w = 0.2f;
  for (int round = 0; round < 200; ++round) {
    const Vec3 disc = target->GetRingPosition(10);
    EXPECT_LE(glm::distance(disc, centre), w + 1e-5f);
    EXPECT_FLOAT_EQ(disc.z, centre.z);
    const float d = glm::distance(target->GetRingPosition(8), centre);
    EXPECT_GE(d, 2 * w - 1e-5f);
    EXPECT_LE(d, 3 * w + 1e-5f);
  }
  // The draws, in their order, from the engine generator: r, then a and b.
  engine::Random expected = world.random();
  // The draws are repeated on a copy of the generator taken just before the call. They stand in
  // separate statements because C++ does not fix the order in which function arguments are
  // evaluated, and here the order is what is being tested.
  const float r = expected.Range(2 * w, 3 * w);
  const float a = expected.Range(-1.0f, 1.0f);
  const float b = expected.Range(-1.0f, 1.0f);
  ExpectVec(target->GetRingPosition(8), centre + engine::math::Normalize(Vec3(a, b, 0)) * r);
  // An absent value is the zero vector and draws nothing.
  engine::Random before = world.random();
  EXPECT_EQ(target->GetRingPosition(3), Vec3(0));
  // Equal next outputs mean that the failed lookup left the generator untouched, so asking for a
  // value that is not there does not disturb later draws.
  EXPECT_EQ(world.random().Next32(), before.Next32());
}

TEST(RingTarget, TheFirstEntryWithTheValueIsTheOneUsed) {
  World world;
  // Four entries make each ring 0.25 wide. The first 7 covers 0.25 to 0.5 and the second 0.5 to
  // 0.75, so a distance above 0.5 would mean that the wrong entry had been chosen.
  const ShootingTarget* target = MakeTarget(world, Vec3(0), Rings({5, 7, 7, 5}));
  for (int round = 0; round < 50; ++round) {
    const float d = glm::length(target->GetRingPosition(7));
    EXPECT_GE(d, 0.25f - 1e-5f);
    EXPECT_LE(d, 0.5f + 1e-5f);
  }
}

// ---------------------------------------------------------------- face mesh

TEST(RingFace, CircularPointTurnsCounterClockwiseAboutTheStart) {
  ExpectVec(RoundTargetRenderer::GetCircularPointAtTime(Vec2(1, 1), Vec2(1, 3), 1, 0.25f), Vec3(-1, 1, 0));
  ExpectVec(RoundTargetRenderer::GetCircularPointAtTime(Vec2(0), Vec2(0, 2), 0.5f, 1), Vec3(0, -2, 0));
  ExpectVec(RoundTargetRenderer::GetCircularPointAtTime(Vec2(0), Vec2(2, 0), 1, 0.25f), Vec3(0, 2, 0));
}

TEST(RingFace, NumberCellsFollowTheAtlasGrid) {
  struct Case {
    int value;
    float u0, v0;  // lower-left corner of the cell
  };
  // Cells are 0.125 wide and numbers fill the right half of the atlas, four to a row from v = 0
  // upwards. For 18, (18 - 1) / 4 is row 4 with remainder 1, so u is 0.5 + 0.125 and v is 4 *
  // 0.125.
  const Case cases[] = {{1, 0.5f, 0},        {4, 0.875f, 0},     {5, 0.5f, 0.125f},
                        {12, 0.875f, 0.25f}, {18, 0.625f, 0.5f}, {32, 0.875f, 0.875f}};
  for (const Case& c : cases) {
    const auto uv = RoundTargetRenderer::GetNumberUvs(c.value);
    SCOPED_TRACE(c.value);
    // The corners come in the order upper left, upper right, lower left, lower right. The number
    // quads in the mesh use the same order, so changing one without the other would flip or twist
    // the digits.
    EXPECT_FLOAT_EQ(uv[0].x, c.u0);
    EXPECT_FLOAT_EQ(uv[0].y, c.v0 + 0.125f);
    EXPECT_FLOAT_EQ(uv[1].x, c.u0 + 0.125f);
    EXPECT_FLOAT_EQ(uv[1].y, c.v0 + 0.125f);
    EXPECT_FLOAT_EQ(uv[2].x, c.u0);
    EXPECT_FLOAT_EQ(uv[2].y, c.v0);
    EXPECT_FLOAT_EQ(uv[3].x, c.u0 + 0.125f);
    EXPECT_FLOAT_EQ(uv[3].y, c.v0);
  }
}

TEST(RingFace, FiveRingsWithEveryNumberMake752PositionsWoundTowardsTheShooter) {
  World world;
  const ShootingTarget* target = MakeTarget(world);
  const engine::Mesh& mesh = Face(target);
  // Each of the 36 segments has 3 vertices for the disc and 4 for each of the other four rings,
  // which makes 36 * 19 = 684. The numbers add 17 quads, one in the centre and four on each outer
  // ring, for another 68.
  EXPECT_EQ(mesh.vertexCount(), 752u);
  EXPECT_EQ(mesh.colors().size(), 752u);
  EXPECT_EQ(mesh.uv().size(), 752u);
  // One triangle for the disc and two for each outer ring make 9 per segment, and each number quad
  // adds 2. That is 324 + 34 = 358 triangles of three indices each.
  EXPECT_EQ(mesh.triangles().size(), 3u * (36 * 9 + 17 * 2));
  EXPECT_TRUE(mesh.drawable());
  EXPECT_EQ(target->roundTargetRenderer()->meshRenderer->sharedMaterial, target->roundMaterial);
  EXPECT_TRUE(target->roundMaterial->vertexColors);
  EXPECT_FLOAT_EQ(target->roundMaterial->alphaCutoff, 0.5f);  // numbers cut out of their cells
  EXPECT_EQ(target->roundTargetRenderer()->meshFilter->sharedMesh, target->roundTargetRenderer()->mesh());

  // Every triangle, faces and numbers, is clockwise seen from -z: its normal points at the shooter.
  const auto& p = mesh.positions();
  const auto& t = mesh.triangles();
  for (size_t i = 0; i < t.size(); i += 3) {
    const Vec3 n = glm::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
    ASSERT_LT(n.z, 0) << "triangle " << i / 3;
  }
  // Faces at z = 0 inside the radius; numbers at z = -0.001.
  for (size_t i = 0; i < 684; ++i) {
    EXPECT_EQ(p[i].z, 0);
    EXPECT_LE(glm::length(p[i]), 1 + 1e-5f);
  }
  for (size_t i = 684; i < 752; ++i) EXPECT_FLOAT_EQ(p[i].z, -0.001f);
}

TEST(RingFace, AMaterialsOwnCutOffIsKept) {
  World world;
  // The face is held back so that the material already has its own cut-off when the renderer is
  // added. Only then can the test tell a kept value from the default of 0.5 seen in the test
  // above.
  ShootingTarget* target = MakeTarget(world, Vec3(0), Rings(), false);
  target->roundMaterial->alphaCutoff = 0.3f;
  target->AddRoundTargetRenderer();
  EXPECT_FLOAT_EQ(target->roundMaterial->alphaCutoff, 0.3f);
}

TEST(RingFace, AFullCircleClosesOnItsFirstEdge) {
  World world;
  std::vector<RingData> one = Rings({10});
  // Hiding the number leaves only the disc, so the mesh is exactly 36 triangles of 3 vertices.
  one[0].showRing = false;
  const ShootingTarget* target = MakeTarget(world, Vec3(0), one);
  const auto& p = Face(target).positions();
  ASSERT_EQ(p.size(), 36u * 3);
  // Compared exactly and without a tolerance: a closing edge computed separately could differ by a
  // rounding error and leave a hairline gap in the face.
  EXPECT_EQ(p[35 * 3 + 1], p[0]);  // the last segment's B is the first segment's A
  for (int i = 0; i < 36; ++i) EXPECT_EQ(p[static_cast<size_t>(i * 3 + 2)], Vec3(0));
}

TEST(RingFace, HalfTurnDraws35SegmentsCovering175Degrees) {
  World world;
  ShootingTarget* target = MakeTarget(world, Vec3(0), Rings({10, 9}), false);
  // Half a turn split into 36 steps gives 5 degrees each, and 35 of them are drawn, so the face
  // ends at 175 degrees and not at 180.
  target->roundValue = 0.5f;
  for (RingData& r : target->ringDatas) r.showRing = false;
  target->AddRoundTargetRenderer();
  const auto& p = Face(target).positions();
  ASSERT_EQ(p.size(), 35u * (3 + 4));
  // Segment 34, outer ring (entry 1) edge B: 175 degrees counter-clockwise from +y at radius 1.
  const float a = 175.0f * 0.017453292f;
  // Every segment holds 7 vertices here. The index skips 34 segments and the 3 disc vertices, then
  // takes the second vertex of the ring, which is number 242. The point is about (-0.087, -0.996).
  ExpectVec(p[34 * 7 + 3 + 1], Vec3(-std::sin(a), std::cos(a), 0));
  // Every point lies on the left half (x <= 0): the half turn runs from +y through -x to -y.
  for (const Vec3& q : p) EXPECT_LE(q.x, 1e-6f);
}

// An empty ring list is valid input: the renderer still supplies a mesh, only with no vertices and
// no triangles.
TEST(RingFace, NoRingsGiveAnEmptyMesh) {
  World world;
  const ShootingTarget* target = MakeTarget(world, Vec3(0), {});
  const engine::Mesh& mesh = Face(target);
  EXPECT_EQ(mesh.vertexCount(), 0u);
  EXPECT_TRUE(mesh.triangles().empty());
}

TEST(RingFace, NumbersReadOutwardsAndHiddenOrCelllessValuesDrawNone) {
  World world;
  const ShootingTarget* full = MakeTarget(world);
  // Two kinds of entry must draw no number: one whose flag is off, and those whose value has no
  // cell in the atlas. 40 lies above the last cell and 0 below the first.
  std::vector<RingData> rings = Rings({12, 9, 8, 40, 0});
  rings[1].showRing = false;
  const ShootingTarget* partial = MakeTarget(world, Vec3(0), rings);

  // Full target: entry 2 (value 8, k = 2) has its quads at mid = 0.5, half size 0.1.
  const auto& p = Face(full).positions();
  const size_t ring2 = 684 + 4 + 4 * 4;  // centre quad, then entry 1's four quads
  const Vec3 centres[] = {{0, 0.5f, 0}, {-0.5f, 0, 0}, {0.5f, 0, 0}, {0, -0.5f, 0}};  // up, left, right, down
  for (int q = 0; q < 4; ++q) {
    const size_t v = ring2 + static_cast<size_t>(q) * 4;
    // The four corners are averaged to find the middle of the quad. The small z offset of the
    // numbers is dropped before comparing, since only the placement in the plane matters here.
    const Vec3 centre = (p[v] + p[v + 1] + p[v + 2] + p[v + 3]) * 0.25f;
    ExpectVec(Vec3(centre.x, centre.y, 0), centres[q]);
    const Vec3 top = (p[v] + p[v + 1]) * 0.5f;
    const Vec3 bottom = (p[v + 2] + p[v + 3]) * 0.5f;
    // The upper edge of every digit has to be farther from the centre than the lower one, so the
    // numbers on the sides and at the bottom are turned to face outwards instead of all standing
    // upright.
    EXPECT_GT(glm::length(Vec3(top.x, top.y, 0)), glm::length(Vec3(bottom.x, bottom.y, 0))) << "quad " << q;
    EXPECT_NEAR(glm::distance(p[v], p[v + 1]), 0.2f, 1e-5f);
  }
  EXPECT_EQ(Face(full).colors()[ring2], full->ringDatas[2].fontColor);

  // Partial target: no quads for the hidden entry 1, nor for values 40 and 0; 12 and 8 drawn.
  const engine::Mesh& mesh = Face(partial);
  // Only 12 and 8 have numbers left: one centre quad with 4 vertices and four ring quads with 16,
  // on top of the 684 face vertices. Skipped entries leave no empty quads behind.
  ASSERT_EQ(mesh.vertexCount(), 684u + 4 + 16);
  const auto& uv = mesh.uv();
  EXPECT_FLOAT_EQ(uv[684].x, 0.875f);  // value 12: u 0.875..1, v 0.25..0.375
  EXPECT_FLOAT_EQ(uv[684].y, 0.375f);
  EXPECT_FLOAT_EQ(uv[687].x, 1.0f);
  EXPECT_FLOAT_EQ(uv[687].y, 0.25f);
  // The value-8 quads are placed exactly as on the full target.
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(mesh.positions()[688 + i], p[ring2 + i]);
}

// ---------------------------------------------------------------- highlight

TEST(RingHighlight, ThreeYellowFlashesOverOneAndAQuarterRealSecondsEvenInSlowMotion) {
  World world;
  ShootingTarget* target = MakeTarget(world);
  const Color original = target->ringDatas[2].color;
  world.Step(kFrame);
  // With game time at a thousandth, the 120 frames below amount to only about 0.002 s. A blink
  // timed on game time would never get past its first flash.
  world.SetTimeScale(0.001f);

  target->HighlightRing(8);
  EXPECT_EQ(target->ringDatas[2].color, kYellow);
  EXPECT_EQ(EntryColor(target, 2), kYellow);  // the face was rebuilt at once
  EXPECT_EQ(EntryColor(target, 1), target->ringDatas[1].color);

  const double start = world.time().realtime;
  // Counting starts at 1 because the first flash is already lit before the loop, which sees only
  // the changes from dark to yellow.
  int flashes = 1;
  bool yellow = true;
  double restoredAt = -1;
  for (int frame = 0; frame < 120; ++frame) {
    world.Step(kFrame);
    const bool now = EntryColor(target, 2) == kYellow;
    // The stored colour and the drawn colour must change in the same frame. A difference would
    // mean that the ring data was altered without rebuilding the mesh.
    EXPECT_EQ(target->ringDatas[2].color == kYellow, now);
    if (now && !yellow) ++flashes;
    // Overwritten at each change back, so after the loop it holds the time of the last one. Three
    // flashes with two gaps between them fill the 1.25 s, about 0.25 s each.
    if (!now && yellow) restoredAt = world.time().realtime - start;
    yellow = now;
  }
  EXPECT_EQ(flashes, 3);
  EXPECT_FALSE(yellow);
  EXPECT_NEAR(restoredAt, 1.25, kFrame + 1e-9);
  EXPECT_EQ(target->ringDatas[2].color, original);
}

// Covers two ways of having nothing to light: values that no entry carries, and a value that
// exists on a target without a face. In the second case the ring data must stay unchanged too,
// since a colour set there would have no blink to restore it.
TEST(RingHighlight, AValueNoEntryHasOrAMissingFaceDoesNothing) {
  World world;
  ShootingTarget* target = MakeTarget(world);
  const std::vector<RingData> before = target->ringDatas;
  target->HighlightRing(3);
  target->HighlightRing(0);
  ShootingTarget* faceless = MakeTarget(world, Vec3(0), Rings(), false);
  faceless->HighlightRing(10);
  for (int i = 0; i < 5; ++i) {
    world.Step(kFrame);
    for (size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(target->ringDatas[k].color, before[k].color);
      EXPECT_EQ(faceless->ringDatas[k].color, before[k].color);
    }
  }
}

TEST(RingHighlight, OneCopyBlinksAloneEvenWhenTheTemplateSharedAFaceMesh) {
  World world;
  // A careless template that hands every copy the same mesh in its face filter.
  auto shared = std::make_shared<engine::Mesh>();
  auto material = std::make_shared<engine::Material>();
  engine::TemplateRef recipe = engine::MakeTemplate("Target", [&](GameObject& root) {
    auto* target = root.AddComponent<ShootingTarget>();
    target->ringDatas = Rings();
    target->roundMaterial = material;
    // The face is wired by hand, in both directions, as a saved template would carry it. Calling
    // AddRoundTargetRenderer instead would not leave the shared mesh in the filter.
    GameObject* child = root.world().CreateObject("RoundTargetRenderer", &root.transform());
    child->AddComponent<engine::MeshFilter>()->sharedMesh = shared;
    auto* face = child->AddComponent<RoundTargetRenderer>();
    face->shootingTarget = target;
    target->m_roundTargetRenderer = face;
  });
  auto* a = recipe->Instantiate(world)->GetComponent<ShootingTarget>();
  auto* b = recipe->Instantiate(world)->GetComponent<ShootingTarget>();
  world.Step(kFrame);  // the faces draw at start
  ASSERT_EQ(Face(a).vertexCount(), 752u);
  ASSERT_EQ(Face(b).vertexCount(), 752u);
  // Each copy has to replace the shared mesh with one of its own. If both kept it, lighting a ring
  // on one target would light it on the other as well.
  EXPECT_NE(a->roundTargetRenderer()->mesh(), b->roundTargetRenderer()->mesh());
  EXPECT_NE(a->roundTargetRenderer()->mesh(), shared);

  a->HighlightRing(10);
  EXPECT_EQ(EntryColor(a, 0), kYellow);
  EXPECT_EQ(EntryColor(b, 0), kRingColors[0]);
  EXPECT_EQ(b->ringDatas[0].color, kRingColors[0]);
  // The version changes when a mesh is rebuilt, so an unchanged number proves that the second
  // target was left alone during the blink and not just redrawn with the same colours. The 90
  // frames are 1.5 s, enough for the blink to finish.
  const uint64_t bVersion = b->roundTargetRenderer()->mesh()->version();
  for (int i = 0; i < 90; ++i) world.Step(kFrame);
  EXPECT_EQ(b->roundTargetRenderer()->mesh()->version(), bVersion);  // b was never rebuilt
  EXPECT_EQ(EntryColor(a, 0), kRingColors[0]);
}

// ---------------------------------------------------------------- authoring

TEST(RingAuthoring, AddFindsOrCreatesTheFaceAndRemoveDestroysIt) {
  World world;
  ShootingTarget* target = MakeTarget(world, Vec3(0, 0, 10), Rings(), false);
  target->AddRoundTargetRenderer();
  RoundTargetRenderer* face = target->roundTargetRenderer();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->gameObject().name(), "RoundTargetRenderer");
  EXPECT_EQ(face->transform().parent(), &target->transform());
  EXPECT_EQ(face->transform().localPosition(), Vec3(0));
  EXPECT_EQ(face->shootingTarget.get(), target);
  EXPECT_EQ(face->mesh()->vertexCount(), 752u);
  target->AddRoundTargetRenderer();  // already set: nothing
  EXPECT_EQ(target->roundTargetRenderer(), face);
  EXPECT_EQ(target->transform().childCount(), 1);

  // A face already among the children is adopted, not duplicated.
  target->m_roundTargetRenderer = nullptr;
  // The link was cleared while the child stayed in place. Adding has to search the children before
  // creating anything, otherwise the target would end up with two faces on top of each other.
  target->AddRoundTargetRenderer();
  EXPECT_EQ(target->roundTargetRenderer(), face);
  EXPECT_EQ(target->transform().childCount(), 1);

  target->RemoveTargetRenderer();
  EXPECT_EQ(target->roundTargetRenderer(), nullptr);
  // The child leaves the hierarchy within the call, before the object itself is gone, so a new
  // face can be added straight away without the old one being found again.
  EXPECT_EQ(target->transform().childCount(), 0);
  // The reference is made before the frame runs, because the raw pointer must not be used once the
  // object has been destroyed. After the frame the reference reports this by turning false.
  engine::Ref<RoundTargetRenderer> gone(face);
  world.Step(kFrame);
  EXPECT_FALSE(gone);
  target->RemoveTargetRenderer();  // nothing left: nothing happens
  target->AddRoundTargetRenderer();
  EXPECT_NE(target->roundTargetRenderer(), nullptr);
}

TEST(RingAuthoring, EditsShowAfterOnValidate) {
  World world;
  ShootingTarget* target = MakeTarget(world);
  target->sampling = 12;
  target->ringDatas.pop_back();
  EXPECT_EQ(Face(target).vertexCount(), 752u);  // not redrawn until asked
  target->OnValidate();
  // Four rings are left with 12 segments: 12 * 15 = 180 face vertices, and 13 number quads with 52
  // more, 232 in all. The new segment count and the shorter list both take effect in the one
  // redraw.
  EXPECT_EQ(Face(target).vertexCount(), 12u * (3 + 4 * 3) + 4 * (1 + 4 * 3));
}

// ---------------------------------------------------------------- impact

namespace {

// The tests tell sounds apart by clip name alone, so the samples only have to exist.
std::shared_ptr<engine::AudioClip> Tone(const std::string& name) {
  return std::make_shared<engine::AudioClip>(name, 1000, 1, std::vector<float>(200, 0.2f));
}

/// A match corner: sound stack, a target at (0, 0, 30), optionally the game controller and a
/// shooter armed with a weapon whose projectile template carries the "Hole" decal.
struct ImpactTest : ::testing::Test {
  World world;
  ShootingTarget* target = nullptr;
  ShootingPlayerController* shooter = nullptr;
  // The target raises two events per hit: m_onHit without an argument, counted here, and onHited,
  // which passes the target itself and is collected in the list below.
  int hits = 0;
  std::vector<ShootingTarget*> hited;
  // Empty templates are enough, because the decals and effects are later found by the name of the
  // object created from them.
  engine::TemplateRef hole = engine::MakeTemplate("Hole", [](GameObject&) {});
  engine::TemplateRef spark = engine::MakeTemplate("Spark", [](GameObject&) {});

  // Call this once at the start of each test. The flags remove one link at a time from the chain
  // that leads to the decal: game controller, shooter, armed gun, its bullet template, and the
  // decal that template names. The scene function captures these parameters by reference, which
  // works because the scene is loaded before Build returns.
  void Build(bool controller, bool weapon, bool face) {
    world.RegisterScene("Scene", [&](World& w) {
      w.CreateObject("SaveManager")->AddComponent<SaveManager>();
      w.CreateObject("SoundManager")->AddComponent<SoundManager>();
      w.CreateObject("AudioManager")->AddComponent<Vok_AudioManager>();
      if (controller) {
        GameObject* player = w.CreateObject("Player");
        // The gun node has to lie under the camera view, since without that view the shooter arms
        // no weapon.
        w.CreateObject("Gun", &w.CreateObject("CameraView", &player->transform())->transform());
        shooter = player->AddComponent<ShootingPlayerController>();
        if (weapon) {
          engine::TemplateRef bullet = engine::MakeTemplate("Bullet", [this](GameObject& root) {
            root.AddComponent<ShootingBullet>()->bulletHoles = hole;
          });
          // The bullet template is a local variable, so the inner function captures it by value;
          // it is still needed when the gun is created after this block has ended.
          shooter->weapons = {engine::MakeTemplate("Rifle", [bullet](GameObject& root) {
            root.AddComponent<ShootingGun>()->bulletPref = bullet;
          })};
        }
        w.CreateObject("GameController")->AddComponent<GameController>()->playerController = shooter;
      }
    });
    world.LoadSceneNow("Scene");
    world.Step(kFrame);
    // Arming waits until the scene has been loaded and has run a frame, so the save, sound and
    // controller objects exist before the shooter uses them.
    if (shooter) shooter->Initialization();
    target = MakeTarget(world, Vec3(0, 0, 30), Rings(), face);
    target->hitAudio.audioClip = Tone("Hit");
    target->destroyAudio.audioClip = Tone("Break");
    target->m_hitEffect = spark;
    target->m_onHit.Subscribe([this] { ++hits; });
    target->onHited.Subscribe([this](ShootingTarget* t) { hited.push_back(t); });
    // Clears whatever was played during the setup, so Plays reports only the sounds of the hit
    // under test.
    played().Clear();
  }
  engine::RecordingAudioBackend& played() { return *world.service<engine::AudioSystem>().recording(); }
  std::vector<std::string> Plays() {
    std::vector<std::string> out;
    for (const auto& p : played().plays) out.push_back(p.clipName);
    return out;
  }
  // Looks at the target's direct children only, which also checks that the decal is attached to
  // the target and would move with it.
  std::vector<GameObject*> Holes() const {
    std::vector<GameObject*> out;
    for (engine::Transform* child : target->transform().children())
      if (child->gameObject().name() == "Hole") out.push_back(&child->gameObject());
    return out;
  }
  // Looks at root objects only: the effect stands on its own in the world, so hiding the target
  // does not hide it as well.
  size_t Sparks() const {
    size_t n = 0;
    for (GameObject* root : world.RootObjects()) n += root->name() == "Spark";
    return n;
  }
};

}  // namespace

TEST_F(ImpactTest, AHitLeavesADecalSoundEffectBlinkAndEvents) {
  Build(true, true, true);
  ASSERT_NE(shooter->gunController(), nullptr);
  // The face is shifted away from the target's own plane so that the decal's depth shows which of
  // the two it follows.
  target->roundTargetRenderer()->transform().SetLocalPosition(Vec3(0, 0, -0.02f));
  const Vec3 hit(0.1f, 0.25f, 30);
  target->BulletHit(hit);

  const std::vector<GameObject*> holes = Holes();
  ASSERT_EQ(holes.size(), 1u);
  // The decal keeps the x and y of the hit and is placed 0.0125 in front of the face, at z = 30 -
  // 0.02 - 0.0125 = 29.9675. Level with the face, the two surfaces would compete for the same
  // depth.
  ExpectVec(holes[0]->transform().position(), hit + Vec3(0, 0, -0.02f - 0.0125f));
  ExpectVec(holes[0]->transform().eulerAngles(), Vec3(0));
  EXPECT_EQ(holes[0]->transform().localScale(), Vec3(1));
  EXPECT_EQ(Plays(), (std::vector<std::string>{"Hit"}));
  EXPECT_EQ(Sparks(), 1u);
  EXPECT_EQ(target->ringDatas[1].color, kYellow);  // 0.27 from the centre: entry 1
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(hited, (std::vector<ShootingTarget*>{target}));
  EXPECT_TRUE(target->gameObject().activeSelf());

  // The effect lives 1.3 s of game time; the decal stays.
  for (int i = 0; i < 72; ++i) world.Step(kFrame);
  EXPECT_EQ(Sparks(), 1u);
  for (int i = 0; i < 9; ++i) world.Step(kFrame);
  EXPECT_EQ(Sparks(), 0u);
  EXPECT_EQ(Holes().size(), 1u);
}

// The destroy sound replaces the hit sound instead of joining it. Everything else about the hit
// still happens: the decal is left, the effect appears and the event is raised even though the
// target is now hidden.
TEST_F(ImpactTest, AnIsHitDestroyTargetHidesAndPlaysTheDestroySound) {
  Build(true, true, true);
  target->isHitDestroy = true;
  target->BulletHit(Vec3(0, 0.05f, 30));
  EXPECT_FALSE(target->gameObject().activeSelf());
  EXPECT_EQ(Plays(), (std::vector<std::string>{"Break"}));
  EXPECT_EQ(Holes().size(), 1u);
  EXPECT_EQ(Sparks(), 1u);
  EXPECT_EQ(hits, 1);
  world.Step(kFrame);
  EXPECT_FALSE(target->gameObject().activeSelf());  // stays hidden until something shows it
}

// The scene has neither controller nor shooter, so there is no way to reach the decal template.
// The hit must skip that step alone and still play the sound, show the effect, blink and raise its
// event.
TEST_F(ImpactTest, WithoutAGameControllerTheDecalIsSkippedAndTheRestPlays) {
  Build(false, false, true);
  target->BulletHit(Vec3(0, 0.05f, 30));
  EXPECT_TRUE(Holes().empty());
  EXPECT_EQ(Plays(), (std::vector<std::string>{"Hit"}));
  EXPECT_EQ(Sparks(), 1u);
  EXPECT_EQ(target->ringDatas[0].color, kYellow);
  EXPECT_EQ(hits, 1);
}

TEST_F(ImpactTest, WithoutAnArmedWeaponTheDecalIsSkipped) {
  Build(true, false, true);
  // Confirms that the missing weapon is the cause: the shooter and the controller are both there,
  // but with no weapon templates nothing was armed.
  ASSERT_EQ(shooter->gunController(), nullptr);
  target->BulletHit(Vec3(0, 0.05f, 30));
  EXPECT_TRUE(Holes().empty());
  EXPECT_EQ(Sparks(), 1u);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(hited.size(), 1u);
}

// The chain to the decal template is complete here, yet the decal is placed relative to the face,
// so without one it is left out together with the blink. The ring keeps its own colour.
TEST_F(ImpactTest, WithoutAFaceChildNeitherDecalNorBlink) {
  Build(true, true, false);
  target->BulletHit(Vec3(0, 0.05f, 30));
  EXPECT_TRUE(Holes().empty());
  EXPECT_EQ(Plays(), (std::vector<std::string>{"Hit"}));
  EXPECT_EQ(Sparks(), 1u);
  EXPECT_EQ(target->ringDatas[0].color, kRingColors[0]);  // nothing to blink
  EXPECT_EQ(hits, 1);
}
