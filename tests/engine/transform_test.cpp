// Transforms: parenting, point conversions, directions, Euler angles.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/world.h"
#include "expect_near.h"

using engine::Quat;
using engine::Vec3;
using engine::World;
namespace math = engine::math;

namespace {

// Both objects start as roots, and each test attaches child in the way it needs. The parent's
// offset of 10, yaw of 90 and scale of 2 are easy to tell apart in the expected numbers.
struct TransformTest : ::testing::Test {
  World world;
  engine::Transform& parent = world.CreateObject("parent")->transform();
  engine::Transform& child = world.CreateObject("child")->transform();
  void SetUp() override {
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});
  }
};

}  // namespace

TEST_F(TransformTest, ParentingKeepsTheWorldPoseOrTheLocalPose) {
  // Keeping the world pose means solving for a new local one: the offset (-10, 0, 1) from the
  // parent, turned back by the yaw and halved, becomes (-0.5, 0, -5), with a local scale of 0.5.
  child.SetParent(&parent, true);
  ExpectNear(child.position(), {0, 0, 1});
  ExpectNear(child.lossyScale(), {1, 1, 1});
  ExpectNear(child.eulerAngles(), {0, 0, 0});

  // Detaching without the second argument keeps the world pose, which gives child an identity
  // rotation again. The yaw of exactly 90 expected below depends on that.
  child.SetParent(nullptr);
  child.SetLocalPosition({0, 0, 1});
  child.SetParent(&parent, false);
  ExpectNear(child.localPosition(), {0, 0, 1});
  ExpectNear(child.position(), {12, 0, 0});  // yaw 90 turns +z to +x, scale 2
  ExpectNear(child.eulerAngles(), {0, 90, 0});
}

TEST_F(TransformTest, PointsAndDirectionsConvertBothWays) {
  child.SetParent(&parent, false);
  // The same input separates the three conversions: a point gets scale, yaw and offset (12), a
  // direction only the yaw (1), a vector yaw and scale (2).
  ExpectNear(parent.TransformPoint({0, 0, 1}), {12, 0, 0});
  ExpectNear(parent.InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  ExpectNear(parent.TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectNear(parent.TransformVector({0, 0, 1}), {2, 0, 0});
  ExpectNear(parent.InverseTransformDirection({1, 0, 0}), {0, 0, 1});
  ExpectNear(parent.forward(), {1, 0, 0});
  ExpectNear(parent.right(), {0, 0, -1});
  ExpectNear(parent.up(), {0, 1, 0});

  child.SetPosition({10, 5, 0});
  // The world offset from the parent is (0, 5, 0). The yaw leaves y alone and the scale of 2
  // halves it.
  ExpectNear(child.localPosition(), {0, 2.5f, 0});
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360AndPitchLooksDown) {
  child.SetLocalEulerAngles({-10, -90, 0});
  // Negative angles come back with 360 added, so -10 reads 350 and -90 reads 270.
  ExpectNear(child.localEulerAngles(), {350, 270, 0}, 1e-3f);
  child.SetLocalEulerAngles({30, 0, 0});
  EXPECT_LT(child.forward().y, 0);  // a positive pitch looks down
  child.SetParent(&parent, false);
  ExpectNear(child.eulerAngles(), {30, 90, 0}, 1e-3f);
  child.SetEulerAngles({0, 45, 0});
  // A world yaw of 45 under a parent yawed by 90 needs a local yaw of -45, read back as 315.
  ExpectNear(child.localEulerAngles(), {0, 315, 0}, 1e-3f);
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndCyclesAreRefused) {
  engine::Transform& second = world.CreateObject("second")->transform();
  child.SetParent(&parent);
  second.SetParent(&parent);
  EXPECT_EQ(parent.GetChild(0), &child);
  second.SetAsFirstSibling();
  EXPECT_EQ(parent.GetChild(0), &second);
  EXPECT_EQ(child.GetSiblingIndex(), 1);

  // The refusal logs an error on purpose, so echo is off meanwhile. The setting is static and
  // outlives this test, hence the switch back on at the end.
  engine::Log::SetEcho(false);
  // child already sits under parent, so accepting this would close a loop that a walk up the
  // parents could never leave.
  parent.SetParent(&child);
  EXPECT_EQ(parent.parent(), nullptr);
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "descendant"));
  engine::Log::SetEcho(true);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
  parent.gameObject().SetActive(false);
  child.SetParent(&parent);
  EXPECT_FALSE(child.gameObject().activeInHierarchy());
  // Detaching alone makes child active again, so the inactive parent only masked its own active
  // flag and did not clear it.
  child.SetParent(nullptr);
  EXPECT_TRUE(child.gameObject().activeInHierarchy());
}
