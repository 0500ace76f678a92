// The engine's tween library: scale tweens, complete-now, kill, scale shakes and fades.
#include <gtest/gtest.h>

#include "engine/tween.h"
#include "engine/ui/canvas.h"
#include "engine/world.h"

using engine::Tweener;
using engine::Vec3;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kTol = 1e-5f;

// Rounds to the nearest whole frame: 0.25 s is 15 steps and 0.05 s is 3. Without the added 0.5, a
// quotient landing just under 15 would be cut to 14 and tweens would end a frame late.
void StepFor(World& world, double seconds) {
  const int frames = static_cast<int>(seconds / kFrame + 0.5);
  for (int i = 0; i < frames; ++i) world.Step(kFrame);
}

// A tolerance of 0 demands equality, which the tests use for end values and for scales that must
// not have moved.
void ExpectVec(Vec3 actual, Vec3 expected, float tol = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

/// A world with one object whose scale the tests drive.
class ScaleTween : public ::testing::Test {
 protected:
  World world;
  engine::GameObject* go = world.CreateObject("box");
};

}  // namespace

TEST(Ease, EveryShapeStartsAtZeroAndEndsAtOne) {
  for (engine::Ease e :
       {engine::Ease::Linear, engine::Ease::InQuad, engine::Ease::OutQuad, engine::Ease::InOutQuad,
        engine::Ease::InCubic, engine::Ease::OutCubic, engine::Ease::InOutCubic, engine::Ease::InOutSine}) {
    EXPECT_EQ(engine::Eased(e, 0.0f), 0.0f);
    EXPECT_EQ(engine::Eased(e, 1.0f), 1.0f);
    EXPECT_EQ(engine::Eased(e, 2.0f), 1.0f);  // clamped
  }
  // The default is out-quad: three quarters of the way at half time.
  EXPECT_NEAR(engine::Eased(engine::kDefaultEase, 0.5f), 0.75f, kTol);
  // The first half of in-out-quad is 2t², so 2 * 0.0625 = 0.125.
  EXPECT_NEAR(engine::Eased(engine::Ease::InOutQuad, 0.25f), 0.125f, kTol);
}

TEST_F(ScaleTween, FollowsTheDefaultEasingOnGameTimeAndCallsBackOnce) {
  int calls = 0;
  Tweener t = engine::ScaleTo(go->transform(), Vec3(3), 1.0f).OnComplete([&] { ++calls; });

  StepFor(world, 0.5);
  // Half of the 1 s tween eases to 0.75, so the scale has gone from 1 to 1 + 2 * 0.75 = 2.5.
  ExpectVec(go->transform().localScale(), Vec3(1 + 2 * 0.75f));
  EXPECT_TRUE(t.IsActive());
  EXPECT_NEAR(t.elapsed(), 0.5f, kTol);

  // Half speed: another 0.25 s of game time needs 0.5 s of real time.
  world.SetTimeScale(0.5f);
  StepFor(world, 0.5);
  // The 30 half-speed frames add 0.25 s, making 0.75 s elapsed. Out-quad gives 1 - 0.25² = 0.9375,
  // hence a scale of 2.875.
  ExpectVec(go->transform().localScale(), Vec3(1 + 2 * engine::Eased(engine::kDefaultEase, 0.75f)));
  world.SetTimeScale(1);
  StepFor(world, 0.25);  // exactly the remaining quarter second
  // The last frame has to land on the target itself, with no rounding left over from summing frame
  // times.
  ExpectVec(go->transform().localScale(), Vec3(3), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(t.IsActive());
  StepFor(world, 0.5);
  EXPECT_EQ(calls, 1);
}

TEST_F(ScaleTween, TimeScaleZeroFreezesIt) {
  engine::ScaleTo(go->transform(), Vec3(2), 0.5f);
  world.SetTimeScale(0);
  StepFor(world, 1.0);
  ExpectVec(go->transform().localScale(), Vec3(1), 0);
}

TEST_F(ScaleTween, CompleteJumpsToTheEndAndKillStopsWithoutCallback) {
  int completed = 0;
  Tweener grow = engine::ScaleTo(go->transform(), Vec3(1.1f), 0.25f).OnComplete([&] { ++completed; });
  StepFor(world, 0.05);
  // Complete acts at once: the end scale and the callback are both checked before another frame
  // runs.
  grow.Complete();
  ExpectVec(go->transform().localScale(), Vec3(1.1f), 0);
  EXPECT_EQ(completed, 1);
  grow.Complete();  // already ended: nothing
  grow.Kill();
  EXPECT_EQ(completed, 1);

  Tweener shrink = engine::ScaleTo(go->transform(), Vec3(1), 0.25f).OnComplete([&] { ++completed; });
  StepFor(world, 0.1);
  // Six of 15 frames have run, so progress is 0.4, eased to 0.64, and the scale is about 1.1 - 0.1
  // * 0.64 = 1.036. Kill must leave it there, neither finishing nor rewinding.
  const Vec3 held = go->transform().localScale();
  EXPECT_GT(held.x, 1.0f);
  EXPECT_LT(held.x, 1.1f);
  shrink.Kill();
  StepFor(world, 0.5);
  ExpectVec(go->transform().localScale(), held, 0);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(shrink.IsActive());
  // Ended tweens leave the service's count, whether they were completed or killed.
  EXPECT_EQ(world.service<engine::TweenService>().activeCount(), 0);
}

TEST_F(ScaleTween, ACallbackMayStartTheNextTweenOnTheSameObject) {
  int legs = 0;
  // A named std::function lets the callback hand itself to the next tween. It is captured by
  // reference, so it has to outlive both legs; the legs < 2 check ends the chain.
  std::function<void()> leg = [&] {
    ++legs;
    if (legs < 2) engine::ScaleTo(go->transform(), Vec3(1), 0.5f).OnComplete(leg);
  };
  engine::ScaleTo(go->transform(), Vec3(2), 0.5f).OnComplete(leg);
  StepFor(world, 0.5);
  EXPECT_EQ(legs, 1);
  ExpectVec(go->transform().localScale(), Vec3(2), 0);
  StepFor(world, 0.25);  // the second leg starts from 2, where the first ended
  // Halfway through the second leg, from 2 down to 1, the scale is 2 - 0.75 = 1.25.
  ExpectVec(go->transform().localScale(), Vec3(2 - engine::Eased(engine::kDefaultEase, 0.5f)));
  StepFor(world, 0.25);
  EXPECT_EQ(legs, 2);
  ExpectVec(go->transform().localScale(), Vec3(1), 0);
}

TEST_F(ScaleTween, DestroyedTargetIsDroppedWithoutCallback) {
  bool called = false;
  Tweener t = engine::ScaleTo(go->transform(), Vec3(2), 0.2f).OnComplete([&] { called = true; });
  // One frame puts the tween in progress before its target goes away.
  world.Step(kFrame);
  world.Destroy(go);
  StepFor(world, 0.5);
  EXPECT_FALSE(called);
  EXPECT_FALSE(t.IsActive());
  t.Complete();  // safe on a dead target
  EXPECT_FALSE(called);
}

TEST_F(ScaleTween, KeepsRunningOnAnInactiveObjectAndAcrossSceneLoads) {
  world.RegisterScene("Next", [](World&) {});
  // Without this the scene load would destroy go, and the last check would read through a dangling
  // pointer.
  go->DontDestroyOnLoad();
  // The returned Tweener is dropped; the tween runs on without a handle being kept.
  engine::ScaleTo(go->transform(), Vec3(2), 0.5f);
  go->SetActive(false);
  world.LoadSceneNow("Next");
  StepFor(world, 0.5);
  ExpectVec(go->transform().localScale(), Vec3(2), 0);
}

TEST(ShakeScale, WobblesWithinItsStrengthAndReturnsToTheStartScale) {
  struct Case {
    float strength;
    int vibrato;
    float randomness;
    bool fadeOut;
  };
  for (const Case c : {Case{0.1f, 1, 1, false}, Case{0.5f, 10, 90, true}, Case{0.2f, 4, 180, true}}) {
    World world;
    engine::GameObject* go = world.CreateObject("arrow");
    // An uneven start scale shows that the shake returns to where it began and not merely to 1.
    go->transform().SetLocalScale(Vec3(2, 1, 1));
    bool done = false;
    engine::ShakeScale(go->transform(), 1.0f, c.strength, c.vibrato, c.randomness, c.fadeOut).OnComplete([&] {
      done = true;
    });
    float largest = 0;
    // Stops one frame short of the 60 in the 1 s shake, so the end can be checked on its own step
    // below.
    for (int i = 0; i < 59; ++i) {
      world.Step(kFrame);
      const Vec3 offset = go->transform().localScale() - Vec3(2, 1, 1);
      largest = std::max(largest, glm::length(offset));
    }
    EXPECT_GT(largest, 0.1f * c.strength);
    // Each axis may be off by up to strength, so the offset's length is at most strength *
    // sqrt(3): about 0.866 for 0.5.
    EXPECT_LE(largest, c.strength * std::sqrt(3.0f) + kTol);
    EXPECT_FALSE(done);
    world.Step(kFrame);
    EXPECT_TRUE(done);
    ExpectVec(go->transform().localScale(), Vec3(2, 1, 1), 0);
  }
}

TEST(ShakeScale, CompleteRestoresTheStartScale) {
  World world;
  engine::GameObject* go = world.CreateObject("arrow");
  Tweener shake = engine::ShakeScale(go->transform(), 1.0f, 0.3f);
  StepFor(world, 0.3);
  shake.Complete();
  ExpectVec(go->transform().localScale(), Vec3(1), 0);
}

TEST(FadeTween, DrivesACanvasGroupsAlpha) {
  World world;
  auto* group = world.CreateObject("panel")->AddComponent<engine::ui::CanvasGroup>();
  group->SetAlpha(0.2f);
  bool done = false;
  engine::FadeTo(*group, 1.0f, 0.25f).SetEase(engine::Ease::Linear).OnComplete([&] { done = true; });
  StepFor(world, 0.1);
  // Six frames are 0.1 s of 0.25 s, so linear progress is 0.4 and alpha is 0.2 + 0.8 * 0.4 = 0.52.
  EXPECT_NEAR(group->alpha(), 0.2f + 0.8f * 0.4f, kTol);
  StepFor(world, 0.15);
  EXPECT_EQ(group->alpha(), 1.0f);
  EXPECT_TRUE(done);
}

TEST(TweenDriver, IsOneHiddenSurvivingObjectMadeWithTheFirstTween) {
  World world;
  const size_t before = world.objectCount();
  engine::GameObject* go = world.CreateObject("box");
  engine::ScaleTo(go->transform(), Vec3(2), 1.0f);
  engine::ScaleTo(go->transform(), Vec3(3), 1.0f);
  // The two extra objects are the box and the driver; the second tween shares the driver made for
  // the first.
  EXPECT_EQ(world.objectCount(), before + 2);
  engine::GameObject* driver = world.Find("TweenDriver");
  ASSERT_NE(driver, nullptr);
  EXPECT_TRUE(driver->survivesSceneLoad());
  // Both scale tweens are still active here: starting the second on the same object did not
  // replace the first.
  EXPECT_EQ(world.service<engine::TweenService>().KillTweensOf(*go), 2);
  EXPECT_EQ(world.service<engine::TweenService>().activeCount(), 0);
}
