// Kept world poses: after any change to an object, an ancestor, a sibling or the tree's shape,
// every query answers the very bits a walk up the parents computes from scratch.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/world.h"

using engine::Mat4;
using engine::Quat;
using engine::Transform;
using engine::Vec3;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The pose arithmetic done from scratch, parents first, in the engine's order of operations.
Mat4 FreshMatrix(const Transform& t) {
  // Scale applies first, then rotation, then translation. ExpectFresh compares with == and no
  // tolerance, and float matrix products can round differently when regrouped, so this grouping
  // has to stay.
  const Mat4 local = glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                     glm::scale(Mat4(1.0f), t.localScale());
  return t.parent() ? FreshMatrix(*t.parent()) * local : local;
}
Quat FreshRotation(const Transform& t) {
  // Each level below the root normalises its product, while a root's local rotation passes through
  // untouched. Moving a normalize could change the low bits and fail the exact comparison.
  return t.parent() ? glm::normalize(FreshRotation(*t.parent()) * t.localRotation()) : t.localRotation();
}
// Scales multiply per axis and ignore rotation: after SetUp, finger gets (2, 1, 0.5) from arm
// although hand is turned 45 degrees in between.
Vec3 FreshScale(const Transform& t) { return t.parent() ? FreshScale(*t.parent()) * t.localScale() : t.localScale(); }

void ExpectFresh(const Transform& t) {
  SCOPED_TRACE(t.gameObject().name());
  const Mat4 fresh = FreshMatrix(t);
  EXPECT_TRUE(t.localToWorldMatrix() == fresh);
  EXPECT_TRUE(t.worldToLocalMatrix() == glm::inverse(fresh));
  // The local position goes through the parent's matrix as a point (w = 1), so the object's own
  // rotation and scale play no part.
  EXPECT_TRUE(t.position() == (t.parent() ? Vec3(FreshMatrix(*t.parent()) * engine::Vec4(t.localPosition(), 1.0f))
                                          : t.localPosition()));
  EXPECT_TRUE(t.rotation() == FreshRotation(t));
  EXPECT_TRUE(t.lossyScale() == FreshScale(t));
}

// The tree is root > arm > hand > finger, with other beside arm and loose as a second root.
// Members initialise in declaration order, so world has to come first and a parent before its
// children.
struct TransformCacheTest : ::testing::Test {
  engine::World world;
  Transform& root = world.CreateObject("root")->transform();
  Transform& arm = world.CreateObject("arm", &root)->transform();
  Transform& hand = world.CreateObject("hand", &arm)->transform();
  Transform& finger = world.CreateObject("finger", &hand)->transform();
  Transform& other = world.CreateObject("other", &root)->transform();
  Transform& loose = world.CreateObject("loose")->transform();

  void SetUp() override {
    root.SetLocalPosition({1, 2, 3});
    root.SetLocalEulerAngles({10, 20, 30});
    arm.SetLocalPosition({0, 1.5f, 0});
    // Uneven scale above hand's 45 degree turn shears the poses below, so hand's world matrix
    // can't be rebuilt from a position, rotation and scale alone.
    arm.SetLocalScale({2, 1, 0.5f});
    hand.SetLocalEulerAngles({0, 45, 0});
    hand.SetLocalPosition({0.3f, 0, 2});
    finger.SetLocalPosition({0, 0, 0.7f});
    other.SetLocalPosition({-4, 0, 1});
    loose.SetLocalPosition({7, 7, 7});
  }
  std::vector<Transform*> All() { return {&root, &arm, &hand, &finger, &other, &loose}; }
  void ExpectAllFresh() {
    for (Transform* t : All()) ExpectFresh(*t);
  }
};

// The changes build on one another: each starts from the tree the previous one left, so reordering
// or removing an entry alters what later ones test.
TEST_F(TransformCacheTest, EveryChangeReachesTheKeptPosesBelowIt) {
  // Each change comes after every pose has been read (and so kept) at least once.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"root moves",
       [&] {
         root.SetLocalPosition({5, -1, 2});
       }},
      {"root turns",
       [&] {
         root.Rotate({0, 30, 0});
       }},
      {"root turns in world space",
       [&] {
         root.Rotate({5, 0, 0}, engine::Space::World);
       }},
      {"arm scales",
       [&] {
         arm.SetLocalScale({1, 3, 1});
       }},
      {"arm set in world space",
       [&] {
         arm.SetPosition({0, 10, 0});
         arm.SetRotation(engine::math::FromEuler({0, 0, 90}));
       }},
      {"hand looks at a point",
       [&] {
         hand.LookAt({3, 3, 3});
       }},
      {"hand translates",
       [&] {
         hand.Translate({0, 0, 1});
       }},
      {"euler angles in world space",
       [&] {
         finger.SetEulerAngles({15, 25, 35});
       }},
      {"sibling moves",
       [&] {
         other.SetLocalPosition({9, 9, 9});
       }},
      {"sibling order changes", [&] { other.SetAsFirstSibling(); }},
      {"hand moves under the sibling, keeping its world pose", [&] { hand.SetParent(&other, true); }},
      {"new parent moves",
       [&] {
         other.SetLocalEulerAngles({0, 90, 0});
       }},
      {"hand moves back, keeping its local pose", [&] { hand.SetParent(&arm, false); }},
      {"old parent moves",
       [&] {
         other.SetLocalPosition({0, 0, 0});
       }},
      {"arm becomes a root", [&] { arm.SetParent(nullptr); }},
      {"former parent moves",
       [&] {
         root.SetLocalPosition({-3, 0, 0});
       }},
      {"the whole root goes under a loose object",
       [&] {
         // Both moves happen with no read in between and give the chain loose > root > arm > hand
         // > finger, so the next entry's single move at the top has to reach all of it.
         root.SetParent(&loose, false);
         arm.SetParent(&root, false);
       }},
      {"loose object moves",
       [&] {
         loose.SetLocalPosition({0, -7, 0});
       }},
  };
  // This pass fills the kept poses; without it the first change would have nothing old to expose.
  ExpectAllFresh();
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    change();
    ExpectAllFresh();
  }
}

TEST_F(TransformCacheTest, ADestroyedParentLeavesItsFormerChildrenExact) {
  ExpectAllFresh();
  // Moving hand out first lets it and finger outlive arm, which is gone after the Step below.
  hand.SetParent(&other, true);
  world.Destroy(&arm.gameObject());
  world.Step(kFrame);
  // arm is freed now: only the survivors are read.
  for (Transform* t : {&root, &hand, &finger, &other, &loose}) ExpectFresh(*t);

  // The survivors still follow their ancestors.
  root.SetLocalEulerAngles({0, 0, 45});
  for (Transform* t : {&root, &hand, &finger, &other, &loose}) ExpectFresh(*t);
  // Of root's two first children, arm is gone and other remains; hand now hangs under other.
  EXPECT_EQ(root.childCount(), 1);
}

}  // namespace
