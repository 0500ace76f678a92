// Ray casts against box and sphere colliders.
#include "engine/physics.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/world.h"
#include "expect_near.h"

namespace engine {
namespace {

constexpr float kTolerance = 1e-4f;
constexpr double kFrame = 1.0 / 60.0;

// size is the full edge length, not half of it: the default box of 2 at z = 10 has its near face
// at z = 9. The collider is returned so that callers can reach its transform and object for
// further changes.
BoxCollider* AddBox(World& world, const std::string& name, Vec3 position, Vec3 size = Vec3(2)) {
  GameObject* go = world.CreateObject(name);
  go->transform().SetPosition(position);
  auto* box = go->AddComponent<BoxCollider>();
  box->size = size;
  return box;
}

SphereCollider* AddSphere(World& world, const std::string& name, Vec3 position, float radius = 1) {
  GameObject* go = world.CreateObject(name);
  go->transform().SetPosition(position);
  auto* sphere = go->AddComponent<SphereCollider>();
  sphere->radius = radius;
  return sphere;
}

// Keeps the order of the hits, so comparing the names checks the order as well as which objects
// were hit.
std::vector<std::string> NamesOf(const std::vector<RaycastHit>& hits) {
  std::vector<std::string> names;
  for (const RaycastHit& h : hits) names.push_back(h.gameObject()->name());
  return names;
}

const Ray kForward{{0, 0, 0}, {0, 0, 1}};

TEST(Physics, HitsBoxesAndSpheresWhereTheRayEnters) {
  struct Case {
    std::string name;
    std::function<void(World&)> build;
    Ray ray;
    float maxDistance;
    bool hit;
    // The defaults from here on let a case that expects a miss end after hit, since its distance,
    // point and normal are not looked at.
    float distance = 0;
    Vec3 point{0};
    Vec3 normal{0};
  };
  const float inf = physics::kInfinity;
  // Sine and cosine of 45 degrees, so 1 / s is the square root of 2, and so is 2 * s.
  const float s = 0.70710678f;
  const std::vector<Case> cases = {
      {"box straight",
       [](World& w) {
         AddBox(w, "x", {0, 0, 10});
       },
       kForward,
       inf,
       true,
       9,
       {0, 0, 9},
       {0, 0, -1}},
      // Unnormalised direction: distances are still world units.
      {"box oblique",
       [](World& w) {
         // The box spans x from 4 to 6 and z from 5 to 7. Along x = z the ray passes x = 4 first
         // but is inside only from z = 5, so it enters at (5, 0, 5) through the face towards -z.
         // The distance is 5 * sqrt(2), about 7.07, not the 5 that the unnormalised direction
         // would give as a parameter.
         AddBox(w, "x", {5, 0, 6});
       },
       {{0, 0, 0}, {1, 0, 1}},
       inf,
       true,
       5 / s,
       {5, 0, 5},
       {0, 0, -1}},
      // Turned 45 degrees: the ray right of the middle meets the face whose normal points right and back.
      {"box rotated",
       [](World& w) {
         // The face with normal (s, 0, -s) lies 1 unit from the centre, so its points satisfy s *
         // x - s * (z - 10) = 1. At x = 0.5 that gives z = 10.5 - 2 * s, about 9.09.
         AddBox(w, "x", {0, 0, 10})->transform().SetEulerAngles({0, 45, 0});
       },
       {{0.5f, 0, 0}, {0, 0, 1}},
       inf,
       true,
       10.5f - 2 * s,
       {0.5f, 0, 10.5f - 2 * s},
       {s, 0, -s}},
      {"box scaled",
       [](World& w) {
         // A size of 1 scaled by 4 along z is 4 units deep, so the near face is at 10 - 2 = 8.
         AddBox(w, "x", {0, 0, 10}, Vec3(1))->transform().SetLocalScale({1, 1, 4});
       },
       kForward,
       inf,
       true,
       8,
       {0, 0, 8},
       {0, 0, -1}},
      // The centre is local: a quarter turn carries it from +z to +x.
      {"box centre follows rotation",
       [](World& w) {
         // The turned offset puts the box's centre at (3, 0, 10). With size 1 its near face is at
         // x = 2.5, which the ray along +x meets head on.
         BoxCollider* b = AddBox(w, "x", {0, 0, 10}, Vec3(1));
         b->center = {0, 0, 3};
         b->transform().SetEulerAngles({0, 90, 0});
       },
       {{0, 0, 10}, {1, 0, 0}},
       inf,
       true,
       2.5f,
       {2.5f, 0, 10},
       {-1, 0, 0}},
      {"box missed beside",
       [](World& w) {
         // The side face is at x = 1, so this ray passes 0.01 beside it.
         AddBox(w, "x", {0, 0, 10});
       },
       {{1.01f, 0, 0}, {0, 0, 1}},
       inf,
       false},
      {"box beyond max distance",
       [](World& w) {
         AddBox(w, "x", {0, 0, 10});
       },
       kForward, 8.99f, false},
      {"box at exactly max distance",
       [](World& w) {
         AddBox(w, "x", {0, 0, 10});
       },
       kForward,
       9,
       true,
       9,
       {0, 0, 9},
       {0, 0, -1}},
      {"box behind origin",
       [](World& w) {
         AddBox(w, "x", {0, 0, -10});
       },
       kForward, inf, false},
      // A ray from inside does not report the collider it starts in.
      {"origin inside box",
       [](World& w) {
         // The box spans y and z from -0.5 to 1.5 and so contains the origin. The ray does leave
         // through the face at z = 1.5, but an exit is not reported as a hit.
         AddBox(w, "x", {0, 0.5f, 0.5f});
       },
       kForward, inf, false},
      {"origin on the box's face, heading in",
       [](World& w) {
         // The box spans z from 0 to 2, so the ray starts exactly on its near face. That counts as
         // entering at distance 0, unlike a start further inside.
         AddBox(w, "x", {0, 0, 1});
       },
       kForward,
       inf,
       true,
       0,
       {0, 0, 0},
       {0, 0, -1}},
      {"box flattened to nothing",
       [](World& w) {
         // The flat box still lies across the ray's path at x = 0, but a scale of zero cannot be
         // inverted, so the expected answer is a miss rather than a hit with meaningless numbers.
         AddBox(w, "x", {0, 0, 10})->transform().SetLocalScale({0, 1, 1});
       },
       kForward, inf, false},
      {"sphere straight",
       [](World& w) {
         AddSphere(w, "x", {0, 0, 10});
       },
       kForward,
       inf,
       true,
       9,
       {0, 0, 9},
       {0, 0, -1}},
      {"sphere off axis",
       [](World& w) {
         // The ray passes 0.6 from the centre, so it enters sqrt(1 - 0.36) = 0.8 before the
         // centre's depth, at 9.2. The normal runs from the centre to that point.
         AddSphere(w, "x", {0, 0.6f, 10});
       },
       kForward,
       inf,
       true,
       9.2f,
       {0, 0, 9.2f},
       {0, -0.6f, -0.8f}},
      // Largest scale component wins, so the sphere stays round.
      {"sphere scaled",
       [](World& w) {
         // Scale components are compared by absolute value, so -3 beats 2 and the radius becomes
         // 3, putting the entry at 10 - 3 = 7.
         AddSphere(w, "x", {0, 0, 10})->transform().SetLocalScale({1, -3, 2});
       },
       kForward,
       inf,
       true,
       7,
       {0, 0, 7},
       {0, 0, -1}},
      {"sphere missed beside",
       [](World& w) {
         AddSphere(w, "x", {0, 1.01f, 10});
       },
       kForward, inf, false},
      {"sphere beyond max distance",
       [](World& w) {
         AddSphere(w, "x", {0, 0, 10});
       },
       kForward, 8.5f, false},
      {"sphere behind origin",
       [](World& w) {
         AddSphere(w, "x", {0, 0, -10});
       },
       kForward, inf, false},
      {"origin inside sphere",
       [](World& w) {
         // The sphere reaches 1 unit around x = 0.3 and so contains the origin. As with the box,
         // the way out is not reported.
         AddSphere(w, "x", {0.3f, 0, 0});
       },
       {{0, 0, 0}, {0, -2, 0}},
       inf,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    c.build(world);
    const std::vector<RaycastHit> hits = physics::RaycastAll(world, c.ray, c.maxDistance);
    ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
    // Needed because a miss leaves the vector empty and hits[0] would not exist.
    if (!c.hit) continue;
    EXPECT_NEAR(hits[0].distance, c.distance, kTolerance);
    ExpectNear(hits[0].point, c.point);
    ExpectNear(hits[0].normal, c.normal);
    // The object is looked up by name, so every case has to call its object "x".
    EXPECT_EQ(hits[0].gameObject(), world.Find("x"));
  }
}

TEST(Physics, LayerTwoIsIgnoredByDefaultButHitWhenTheMaskHasIt) {
  World world;
  // The mask has one bit per layer. The default mask leaves this layer's bit out, ~0u has every
  // bit set, and a single shifted bit selects this layer alone.
  AddBox(world, "ignored", {0, 0, 10})->gameObject().SetLayer(layers::kIgnoreRaycast);
  AddBox(world, "weapon", {0, 0, 20})->gameObject().SetLayer(layers::kWeapon);

  EXPECT_EQ(NamesOf(physics::RaycastAll(world, kForward)), (std::vector<std::string>{"weapon"}));
  EXPECT_EQ(NamesOf(physics::RaycastAll(world, kForward, physics::kInfinity, ~0u)),
            (std::vector<std::string>{"ignored", "weapon"}));
  EXPECT_EQ(NamesOf(physics::RaycastAll(world, kForward, physics::kInfinity, 1u << layers::kIgnoreRaycast)),
            (std::vector<std::string>{"ignored"}));
}

TEST(Physics, TriggersAreHitUnlessTheCastSkipsThem) {
  World world;
  AddSphere(world, "trigger", {0, 0, 5})->isTrigger = true;
  AddBox(world, "solid", {0, 0, 10});

  EXPECT_EQ(NamesOf(physics::RaycastAll(world, kForward)), (std::vector<std::string>{"trigger", "solid"}));
  EXPECT_EQ(NamesOf(physics::RaycastAll(world, kForward, physics::kInfinity, physics::kDefaultRaycastMask, false)),
            (std::vector<std::string>{"solid"}));
  RaycastHit nearest;
  // The trigger is nearer, at distance 4, so this shows that a skipped trigger also does not block
  // the nearest-hit search.
  ASSERT_TRUE(physics::Raycast(world, kForward, nearest, physics::kInfinity, physics::kDefaultRaycastMask, false));
  EXPECT_EQ(nearest.gameObject()->name(), "solid");
}

TEST(Physics, DisabledCollidersAndInactiveObjectsAreSkipped) {
  World world;
  BoxCollider* disabled = AddBox(world, "disabled", {0, 0, 5});
  BoxCollider* inactive = AddBox(world, "inactive", {0, 0, 10});
  GameObject* parent = world.CreateObject("parent");
  BoxCollider* child = AddBox(world, "child", {0, 0, 15});
  child->transform().SetParent(&parent->transform());
  AddBox(world, "plain", {0, 0, 20});

  disabled->SetEnabled(false);
  inactive->gameObject().SetActive(false);
  // The child is not changed itself. An inactive parent is enough to take its collider out of the
  // cast.
  parent->SetActive(false);
  EXPECT_EQ(NamesOf(physics::RaycastAll(world, kForward)), (std::vector<std::string>{"plain"}));

  disabled->SetEnabled(true);
  inactive->gameObject().SetActive(true);
  parent->SetActive(true);
  // "plain" was hittable throughout yet still comes last, so colliders that return take their
  // place by creation and are not put at the end.
  EXPECT_EQ(NamesOf(physics::RaycastAll(world, kForward)),
            (std::vector<std::string>{"disabled", "inactive", "child", "plain"}));
}

TEST(Physics, HitsComeInCreationOrderNotByDistance) {
  World world;
  // Built inactive, so it wakes (and registers) after the others; it was still created first.
  GameObject* late = world.CreateObject("late");
  // Has to precede AddComponent, which would otherwise wake the collider at once. It wakes at
  // SetActive(true) below, after the other two have registered.
  late->SetActive(false);
  late->transform().SetPosition({0, 0, 30});
  late->AddComponent<SphereCollider>();
  AddBox(world, "far", {0, 0, 20});
  AddSphere(world, "near", {0, 0, 5});
  late->SetActive(true);

  const std::vector<RaycastHit> hits = physics::RaycastAll(world, kForward);
  EXPECT_EQ(NamesOf(hits), (std::vector<std::string>{"late", "far", "near"}));

  RaycastHit nearest;
  // Raycast picks by distance, whereas the first entry of RaycastAll is merely the oldest object.
  // The sphere at z = 5 with radius 1 is met at 4.
  ASSERT_TRUE(physics::Raycast(world, kForward, nearest));
  EXPECT_EQ(nearest.gameObject()->name(), "near");
  EXPECT_NEAR(nearest.distance, 4, kTolerance);
}

TEST(Physics, ADestroyedColliderIsHitUntilTheEndOfItsFrameOnly) {
  World world;
  BoxCollider* box = AddBox(world, "object", {0, 0, 10});
  SphereCollider* sphere = AddSphere(world, "component", {0, 0, 20});
  // One destroy takes the whole object, the next only a component, and both must follow the same
  // timing.
  world.Destroy(&box->gameObject());
  world.Destroy(sphere);
  EXPECT_EQ(physics::RaycastAll(world, kForward).size(), 2u);  // destroys wait for the end of the frame

  world.Step(kFrame);
  EXPECT_TRUE(physics::RaycastAll(world, kForward).empty());
  // The scene's own list must be empty too, so destroyed colliders are really unregistered and not
  // just passed over by the cast.
  EXPECT_TRUE(world.service<PhysicsScene>().colliders().empty());
}

TEST(Physics, CollidersFollowTheirTransformsWithoutAnyRefresh) {
  World world;
  GameObject* rig = world.CreateObject("rig");
  BoxCollider* box = AddBox(world, "box", {0, 0, 0}, Vec3(1));
  // With false the child keeps its local position rather than its world position. The local offset
  // set next is then measured from the rig.
  box->transform().SetParent(&rig->transform(), false);
  box->transform().SetLocalPosition({0, 0, 5});

  RaycastHit hit;
  ASSERT_TRUE(physics::Raycast(world, kForward, hit));
  EXPECT_NEAR(hit.distance, 4.5f, kTolerance);

  // Move, turn and scale the parent: the child's box now lies along +x, 2 units thick.
  rig->transform().SetPosition({0, 0, 10});
  rig->transform().SetEulerAngles({0, 90, 0});
  // The quarter turn sends the child's local +z to world +x, and the scale doubles both its offset
  // and its size. The centre lands at (10, 0, 10) with a half thickness of 1, so the ray from the
  // rig meets it at 9.
  rig->transform().SetLocalScale(Vec3(2));
  ASSERT_TRUE(physics::Raycast(world, Ray{{0, 0, 10}, {1, 0, 0}}, hit));
  EXPECT_NEAR(hit.distance, 9, kTolerance);
  ExpectNear(hit.normal, {-1, 0, 0});
  EXPECT_FALSE(physics::Raycast(world, kForward, hit));  // nothing left where it was
}

TEST(Physics, DegenerateRaysHitNothing) {
  World world;
  // A proper ray from z = -5 along +z would hit this box at distance 4, so each miss below is due
  // to the zero direction, the negative limit or the NaN.
  AddBox(world, "x", {0, 0, 0});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  RaycastHit hit;
  // A value no real hit can have, so any write to the result on a miss would show.
  hit.distance = -7;
  EXPECT_TRUE(physics::RaycastAll(world, Vec3(0, 0, -5), Vec3(0)).empty());
  EXPECT_TRUE(physics::RaycastAll(world, Vec3(0, 0, -5), Vec3(0, 0, 1), -1).empty());
  EXPECT_TRUE(physics::RaycastAll(world, Vec3(0, 0, -5), Vec3(0, nan, 1)).empty());
  EXPECT_FALSE(physics::Raycast(world, Vec3(0, 0, -5), Vec3(0), hit));
  EXPECT_EQ(hit.distance, -7);  // untouched on a miss
}

TEST(Physics, ReusedHitVectorIsClearedFirst) {
  World world;
  AddBox(world, "a", {0, 0, 10});
  // Starts with three stale entries, so leftovers would show up in the names. The return value is
  // the number of hits, and a miss has to empty the vector as well.
  std::vector<RaycastHit> hits(3);
  EXPECT_EQ(physics::RaycastAll(world, kForward, hits), 1u);
  EXPECT_EQ(NamesOf(hits), (std::vector<std::string>{"a"}));
  EXPECT_EQ(physics::RaycastAll(world, Ray{{0, 0, 0}, {0, 1, 0}}, hits), 0u);
  EXPECT_TRUE(hits.empty());
}

TEST(Physics, BoundsEncloseTheTransformedShape) {
  World world;
  BoxCollider* box = AddBox(world, "box", {1, 2, 3}, {2, 2, 4});
  // The half sizes are (1, 1, 2) before the turn. The quarter turn about y swaps x and z, giving
  // (2, 1, 1), while the centre stays put.
  box->transform().SetEulerAngles({0, 90, 0});  // the long side now lies along x
  const Bounds b = box->bounds();
  ExpectNear(b.center, {1, 2, 3});
  ExpectNear(b.extents, {2, 1, 1});

  SphereCollider* sphere = AddSphere(world, "sphere", {0, 0, 0}, 0.5f);
  sphere->center = {0, 1, 0};
  // The centre is scaled per axis, so y goes from 1 to 4. The radius takes the largest component,
  // 0.5 * 4 = 2, and the extents are 2 on every axis.
  sphere->transform().SetLocalScale({1, 4, 2});
  ExpectNear(sphere->bounds().center, {0, 4, 0});
  ExpectNear(sphere->bounds().extents, Vec3(2));
}

}  // namespace
}  // namespace engine
