// The projectile: speed on game time, arrivals and impacts in path order, the chase camera and
// the time-scale ramp, the finished-shot report and the removal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/save_manager.h"
#include "engine/expect_near.h"
#include "headless/runner.h"
#include "match/game_controller.h"
#include "shooter_fixture.h"

namespace {

using engine::Vec3;

class BulletTest : public ::testing::Test {
 protected:
  engine::World world;
  std::unique_ptr<headless::Runner> runner;
  CameraController* rig = nullptr;

  void SetUp() override {
    // A frame of 0.01 s makes frame counts read as hundredths of a second. The expected 5.25 units
    // a frame therefore mean 525 units per second of game time.
    runner = std::make_unique<headless::Runner>(world, 0.01);
    rig = world.CreateObject("Rig")->AddComponent<CameraController>();
  }

  // A projectile fired at once, as ShootingGun::Fire does, outside the frame.
  ShootingBullet* Launch(const FireDataPtr& data) {
    engine::GameObject* go = world.CreateObject("Bullet");
    auto* bullet = go->AddComponent<ShootingBullet>();
    go->transform().SetPosition(data->firePosition);
    bullet->Fire(data);
    return bullet;
  }

  // Leaves targets empty, so the points are plain world positions. When targets are given, as in
  // the impact test, the points are offsets in the target's own space.
  static FireDataPtr MissAt(Vec3 from, Vec3 point) {
    auto data = std::make_shared<FireData>();
    data->firePosition = from;
    data->targetPositions.push_back(point);
    return data;
  }
};

TEST_F(BulletTest, AdvancesFiveAndAQuarterUnitsPerHundredthOfASecond) {
  ShootingBullet* bullet = Launch(MissAt(Vec3(0), {0, 0, 100}));
  runner->Step();
  ExpectNear(bullet->transform().position(), {0, 0, 5.25f});
  runner->Step();
  ExpectNear(bullet->transform().position(), {0, 0, 10.5f});
  ExpectNear(bullet->fromPos, Vec3(0));
  ExpectNear(bullet->toPos, {0, 0, 100});
}

TEST_F(BulletTest, ASegmentShorterThanAStepIsDoneInOneFrameAndFiredReportsTheFrameAfter) {
  ShootingBullet* bullet = Launch(MissAt(Vec3(0), {0, 0, 4}));
  // The Ref can be asked later whether the object still exists, when the raw bullet pointer may no
  // longer be read.
  engine::Ref<engine::GameObject> object = &bullet->gameObject();
  runner->Step();
  // The step could cover 5.25 units but only 4 remain, so the bullet must stop on the point
  // instead of overshooting.
  ExpectNear(bullet->transform().position(), {0, 0, 4});
  // hitID counts arrivals and isHit marks the finished report, so the two differ for one frame
  // here.
  EXPECT_EQ(bullet->hitID(), 1);
  EXPECT_FALSE(bullet->isHit());
  runner->Step();
  EXPECT_TRUE(bullet->isHit());
  EXPECT_FALSE(object->activeSelf());
  EXPECT_FALSE(bullet->currentFireData());
  // Removed one second of game time after it was hidden.
  runner->Run(95);
  // Only 0.95 s have passed since the bullet was hidden. The next ten frames bring it to 1.05 s,
  // just past the delay.
  EXPECT_TRUE(object);
  runner->Run(10);
  EXPECT_FALSE(object);
}

TEST_F(BulletTest, ImpactsComeInPathOrderAndAMovingTargetIsStillMet) {
  ShootingTarget* front = shooter_test::AddTarget(world, {0, 0, 10}, true);
  ShootingTarget* back = shooter_test::AddTarget(world, {0, 0, 20});
  std::vector<std::string> impacts;
  front->onHited.Subscribe([&](ShootingTarget*) { impacts.push_back("front"); });
  back->onHited.Subscribe([&](ShootingTarget*) { impacts.push_back("back"); });

  auto data = std::make_shared<FireData>();
  data->targets = {front, back};
  // One offset per target, in the same order as targets, so the world point moves along with its
  // target.
  data->targetPositions = {{0.2f, 0, 0}, {-0.3f, 0.1f, 0}};
  ShootingBullet* bullet = Launch(data);

  // Starts true so that the test also fails if the state between the two impacts is never seen.
  bool hitWhenFrontStruck = true;
  // The frame limit ends the loop even if the bullet never finishes.
  while (!bullet->isHit() && world.time().frameCount < 100) {
    // Moved before each step, so a path fixed at launch would end beside the target.
    back->transform().SetPosition(back->transform().position() + Vec3(0.05f, 0, 0));  // drifts sideways
    runner->Step();
    if (impacts.size() == 1 && bullet->hitID() == 1) hitWhenFrontStruck = bullet->isHit();
    // Holds just in the frame between the last arrival and the report, when the bullet must lie on
    // the drifted target's struck point.
    if (bullet->hitID() == 2 && impacts.size() == 2 && !bullet->isHit())
      ExpectNear(bullet->transform().position(), back->transform().TransformPoint({-0.3f, 0.1f, 0}));
  }
  EXPECT_FALSE(hitWhenFrontStruck);
  EXPECT_EQ(impacts, (std::vector<std::string>{"front", "back"}));
  EXPECT_TRUE(bullet->isHit());
}

TEST_F(BulletTest, AMissShowsNoImpact) {
  ShootingTarget* target = shooter_test::AddTarget(world, {0, 0, 10});
  int impacts = 0;
  target->onHited.Subscribe([&](ShootingTarget*) { ++impacts; });
  // The point is the target's own position, yet the target is not listed in the fire data. Impacts
  // must come from that list, not from nearness.
  ShootingBullet* bullet = Launch(MissAt(Vec3(0), {0, 0, 10}));
  runner->Run(5);
  EXPECT_TRUE(bullet->isHit());
  EXPECT_EQ(impacts, 0);
}

TEST_F(BulletTest, ChaseCameraSitsBehindByTheTimeScale) {
  world.SetTimeScale(0.25f);
  ShootingBullet* bullet = Launch(MissAt(Vec3(0), {0, 0, 1000}));
  runner->Step();
  // The first second of real time eases the rig towards the pose.
  EXPECT_TRUE(rig->Controlling);
  // Checks the goal handed to the rig, not the rig's transform, which is still easing towards it.
  // The offset is the one for a time scale of 0.25.
  ExpectNear(rig->TargetPos, bullet->transform().position() + Vec3(-0.4f, 0.025f, -1.5f));
  EXPECT_LT(engine::math::Angle(rig->TargetRot, engine::math::FromEuler({5, 10, -10})), 1e-3f);
  EXPECT_FALSE(bullet->bulletFlying());
  EXPECT_FLOAT_EQ(world.timeScale(), 0.25f);
}

TEST_F(BulletTest, AfterOneRealSecondTheCameraIsPlacedAndTimeRampsToAQuarter) {
  world.SetTimeScale(0.001f);
  ShootingBullet* bullet = Launch(MissAt(Vec3(0), {0, 0, 100000}));
  // 99 frames are 0.99 s of real time, and two more cross the one-second mark. Counted in game
  // time at this scale, the wait would take a thousand times longer.
  runner->Run(99);
  EXPECT_FALSE(bullet->bulletFlying());
  EXPECT_FLOAT_EQ(world.timeScale(), 0.001f);
  runner->Run(2);
  ASSERT_TRUE(bullet->bulletFlying());

  // Geometric growth: each frame multiplies the scale by 1 + 2 x real frame time.
  float expected = world.timeScale();
  for (int i = 0; i < 20; ++i) {
    runner->Step();
    // A factor of 1.02 per frame, about 1.49 after twenty frames, so the scale is still far below
    // the 0.25 limit.
    expected = expected + 2 * (expected * 0.01f);
    EXPECT_NEAR(world.timeScale(), expected, expected * 1e-3f);
  }
  // Growing from about 0.0015 to 0.25 at 1.02 a frame takes some 260 frames, or 2.6 s, so five
  // seconds reach the limit with time to spare.
  runner->RunSeconds(5);
  EXPECT_FLOAT_EQ(world.timeScale(), 0.25f);
  // Placed at once: the rig sits on the pose of this frame's scale (0.25 before the step's ramp).
  ExpectNear(rig->transform().position(), bullet->transform().position() + Vec3(-0.4f, 0.025f, -1.5f), 1e-3f);
}

TEST_F(BulletTest, TheGameControllerHearsOfTheShotTheFrameAfterTheLastArrival) {
  world.CreateObject("GameController")->AddComponent<GameController>();
  ShootingBullet* bullet = Launch(MissAt(Vec3(0), {0, 0, 3}));
  runner->Step();
  ASSERT_EQ(bullet->hitID(), 1);
  EXPECT_EQ(SaveManager::Load("Miss_Target"), 0);  // arrived, not yet reported
  runner->Step();
  EXPECT_TRUE(bullet->isHit());
  EXPECT_EQ(SaveManager::Load("Miss_Target"), 1);  // scored once, as a miss
  // Ten more frames would raise the count if the report were repeated while the hidden bullet
  // waits for removal.
  runner->Run(10);
  EXPECT_EQ(SaveManager::Load("Miss_Target"), 1);
}

TEST_F(BulletTest, WithoutAGameControllerThePathStillCompletes) {
  // A controller still registered here would make the rest of the test prove nothing.
  ASSERT_FALSE(GameController::instance());
  ShootingBullet* bullet = Launch(MissAt(Vec3(0), {0, 0, 1}));
  engine::Ref<engine::GameObject> object = &bullet->gameObject();
  runner->Run(2);
  EXPECT_TRUE(bullet->isHit());
  runner->RunSeconds(1.1);
  EXPECT_FALSE(object);
}

TEST_F(BulletTest, APointItAlreadySitsOnIsAnArrivalNotAHold) {
  // Two struck points that coincide: the second segment has no length at all.
  auto data = MissAt(Vec3(0), {0, 0, 3});
  data->targetPositions.push_back({0, 0, 3});
  // Still distinct from 3 as a float, so this segment is tiny but not zero, unlike the one before
  // it.
  data->targetPositions.push_back({0, 0, 3.000002f});
  ShootingBullet* bullet = Launch(data);
  // Even at one arrival a frame, three arrivals and the report need four frames. A zero-length
  // segment has no direction to move along, so waiting for movement would hold the bullet forever.
  runner->Run(6);
  EXPECT_TRUE(bullet->isHit());
}

}  // namespace
