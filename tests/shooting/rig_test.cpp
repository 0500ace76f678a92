// Target rigs: which tween runtimes a rig freezes, the shooter's fire and reset freezing and
// resuming them, and the spawning rig's first two drops, draw order, pool and free-falling copies.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/template.h"
#include "engine/world.h"
#include "shooting/shooting_player_controller.h"
#include "shooting/shooting_target.h"
#include "shooting/shooting_target_setting.h"
#include "toolkit/vok_position_tween.h"
#include "toolkit/vok_tween_runtime.h"

using engine::GameObject;
using engine::Vec3;
using engine::World;
using RigType = ShootingTargetSetting::TargetSettingType;

namespace {

// Sixty of these steps make one second of world time, so the loop counts below read as durations:
// 30 steps are half a second, 70 are about 1.17 s.
constexpr double kFrame = 1.0 / 60.0;

/// A looping runtime that swings its object along x.
Vok_TweenRuntime* AddSwing(GameObject& go) {
  // The settings are written after AddComponent returns, so callers add their swings between
  // creating the RigBuilder and calling Done(), while the hooks are still held back.
  auto* runtime = go.AddComponent<Vok_TweenRuntime>();
  runtime->playType = Vok_TweenRuntime::PlayType::Loop;
  runtime->animationTime = 4;
  Vok_Tween swing;
  swing._fromVector = Vec3(-2, 0, 0);
  swing._toVector = Vec3(2, 0, 0);
  runtime->tweens.push_back(swing);
  return runtime;
}

/// A small ring target template; counts its copies.
engine::TemplateRef TargetTemplate(const char* name, int* copies = nullptr) {
  // The builder runs once per copy, which is what makes the count work. It holds the counter as a
  // plain pointer, so the int has to stay alive for as long as copies can still be made.
  return engine::MakeTemplate(name, [copies](GameObject& root) {
    auto* target = root.AddComponent<ShootingTarget>();
    target->ringDatas.resize(3);
    if (copies) ++*copies;
  });
}

/// A rig under construction: fields are set before its hooks run, as scene data are.
struct RigBuilder {
  World& world;
  GameObject* root;
  ShootingTargetSetting* rig;
  explicit RigBuilder(World& w, Vec3 position = Vec3(0, 0, 30)) : world(w) {
    // The build opened here is closed by Done(), not by a destructor. A test must therefore finish
    // adding children and setting fields, then call Done() before it steps the world.
    world.BeginBuild();
    root = world.CreateObject("Rig");
    root->transform().SetPosition(position);
    rig = root->AddComponent<ShootingTargetSetting>();
  }
  ShootingTargetSetting* Done() {
    world.EndBuild();
    return rig;
  }
};

/// Spawned copies (children carrying a fall tween), in child order.
std::vector<GameObject*> Spawned(const ShootingTargetSetting* rig) {
  // Looks at direct children and picks them by their fall tween. A child such as "Mover", which
  // carries a Vok_TweenRuntime instead, is left out of the list.
  std::vector<GameObject*> out;
  for (engine::Transform* child : rig->transform().children())
    if (child->gameObject().GetComponent<Vok_PositionTween>()) out.push_back(&child->gameObject());
  return out;
}

// Comparing axis by axis makes a failure name the axis that is off.
void ExpectNear(Vec3 actual, Vec3 expected, float tol = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// Reads the world height, not the height relative to the rig.
float Y(const GameObject* go) { return go->transform().position().y; }

}  // namespace

// ---------------------------------------------------------------- standard rigs

TEST(TargetRig, CollectsOnlyActiveRuntimesInHierarchyOrder) {
  // The expected order is depth first, parents before children and siblings in creation order:
  // root, A, AChild, C. AChild is created after C yet listed before it, because it sits under A.
  World world;
  RigBuilder b(world);
  Vok_TweenRuntime* onRoot = AddSwing(*b.root);
  GameObject* a = world.CreateObject("A", &b.root->transform());
  GameObject* hidden = world.CreateObject("Hidden", &b.root->transform());
  GameObject* c = world.CreateObject("C", &b.root->transform());
  GameObject* aChild = world.CreateObject("AChild", &a->transform());
  Vok_TweenRuntime* onC = AddSwing(*c);  // created before A's, listed after them
  Vok_TweenRuntime* onA = AddSwing(*a);
  Vok_TweenRuntime* onAChild = AddSwing(*aChild);
  AddSwing(*hidden);
  // Switched off before Done(), so the object is already inactive when the rig gathers its
  // runtimes on the first step.
  hidden->SetActive(false);
  ShootingTargetSetting* rig = b.Done();
  EXPECT_TRUE(rig->tweenRuntings.empty());  // collected at start, not at creation
  EXPECT_EQ(rig->moveTran(), nullptr);

  world.Step(kFrame);
  ASSERT_EQ(rig->tweenRuntings.size(), 4u);
  EXPECT_EQ(rig->tweenRuntings[0].get(), onRoot);
  EXPECT_EQ(rig->tweenRuntings[1].get(), onA);
  EXPECT_EQ(rig->tweenRuntings[2].get(), onAChild);
  EXPECT_EQ(rig->tweenRuntings[3].get(), onC);
  // moveTran follows the first runtime in the list. Here that is the one on the root itself; in
  // the firing test below it is the child "Mover".
  EXPECT_EQ(rig->moveTran(), &b.root->transform());
  EXPECT_TRUE(Spawned(rig).empty());  // a standard rig spawns nothing
}

TEST(TargetRig, WithoutRuntimesMoveTranIsNone) {
  World world;
  RigBuilder b(world);
  world.CreateObject("Target", &b.root->transform())->AddComponent<ShootingTarget>();
  ShootingTargetSetting* rig = b.Done();
  // Collection happens on the first step, so the list has to be checked after stepping; before
  // that it would be empty for any rig.
  for (int i = 0; i < 3; ++i) world.Step(kFrame);
  EXPECT_TRUE(rig->tweenRuntings.empty());
  EXPECT_EQ(rig->moveTran(), nullptr);
  rig->Stop();  // nothing to stop or play: no effect
  rig->Play();
}

TEST(TargetRig, FireFreezesAndResetResumesTheRuntimesUntilTheRigIsDisabled) {
  World world;
  // The test never connects the shooter to the rig. The rig has to find it and subscribe by
  // itself.
  auto* shooter = world.CreateObject("Player")->AddComponent<ShootingPlayerController>();
  RigBuilder b(world);
  GameObject* mover = world.CreateObject("Mover", &b.root->transform());
  Vok_TweenRuntime* runtime = AddSwing(*mover);
  ShootingTargetSetting* rig = b.Done();
  // Needed before firing: until this step the rig has collected no runtimes, and a fire event
  // would have nothing to freeze.
  world.Step(kFrame);
  ASSERT_EQ(rig->moveTran(), &mover->transform());

  // The event is raised by hand with an empty FireData, so no aiming or bullet is involved.
  shooter->onFire.Invoke(std::make_shared<FireData>());
  EXPECT_FALSE(runtime->enabled());
  // Taken after the freeze and compared exactly half a second later, so even a tiny drift would
  // fail.
  const Vec3 frozen = mover->transform().localPosition();
  for (int i = 0; i < 30; ++i) world.Step(kFrame);
  EXPECT_EQ(mover->transform().localPosition(), frozen);  // holds its pose

  shooter->onResetPlayer.Invoke();
  EXPECT_TRUE(runtime->enabled());
  world.Step(kFrame);
  EXPECT_NE(mover->transform().localPosition(), frozen);

  rig->SetEnabled(false);
  // The rig is the sole subscriber in this world, so an event without listeners proves that
  // disabling the rig unsubscribed it.
  EXPECT_FALSE(shooter->onFire.HasListeners());
  EXPECT_FALSE(shooter->onResetPlayer.HasListeners());
  // The reset above left the runtime enabled. If the rig were still listening, this shot would
  // switch it off again.
  shooter->onFire.Invoke(std::make_shared<FireData>());
  EXPECT_TRUE(runtime->enabled());
}

TEST(TargetRig, WithoutAShooterTheRigStillRunsAndStopPlayWorkDirectly) {
  World world;
  RigBuilder b(world);
  Vok_TweenRuntime* runtime = AddSwing(*world.CreateObject("Mover", &b.root->transform()));
  ShootingTargetSetting* rig = b.Done();
  world.Step(kFrame);
  rig->Stop();
  EXPECT_FALSE(runtime->enabled());
  rig->Play();
  EXPECT_TRUE(runtime->enabled());
  rig->gameObject().SetActive(false);  // disabling with no shooter to leave: nothing to do
  rig->gameObject().SetActive(true);
}

// ---------------------------------------------------------------- spawning rigs

TEST(SpawningRig, TwoTargetsFallRightAfterStartTheFirstFromHeight12) {
  World world;
  int copies = 0;
  RigBuilder b(world, Vec3(0, 0, 30));
  // Type and templates are set before Done() because the first drop already happens at start,
  // inside the first step.
  b.rig->type = RigType::SpawnTarget;
  b.rig->spawnTarget = {TargetTemplate("A", &copies), TargetTemplate("B", &copies)};
  ShootingTargetSetting* rig = b.Done();
  EXPECT_FLOAT_EQ(rig->spawnTimeInterval, 2);

  // Every draw of the first frame, in order, from the engine generator: start spawn (template,
  // x, z), then the first frame's interval and spawn.
  engine::Random expected = world.random();
  // The generator was copied by value, after Done() and before the step, so drawing here predicts
  // the world's numbers without using them up. The order of these draws is part of what is tested:
  // moving one shifts all those after it.
  const int firstPick = expected.Range(0, 2);
  // The spread is centred on the rig at (0, 0, 30): x within 3 of 0, z within 2 of 30.
  const float x1 = expected.Range(-3.0f, 3.0f);
  const float z1 = expected.Range(28.0f, 32.0f);
  const float interval = expected.Range(5.0f, 8.0f);
  const int secondPick = expected.Range(0, 2);
  const float x2 = expected.Range(-3.0f, 3.0f);
  const float z2 = expected.Range(28.0f, 32.0f);

  world.Step(kFrame);
  // Both templates share one counter, so this is the total over A and B, whichever were picked.
  EXPECT_EQ(copies, 2);
  const std::vector<GameObject*> spawned = Spawned(rig);
  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_EQ(spawned[0]->name(), firstPick == 0 ? "A" : "B");
  EXPECT_EQ(spawned[1]->name(), secondPick == 0 ? "A" : "B");
  EXPECT_FLOAT_EQ(rig->spawnTimeInterval, interval);
  // The note holds the time of the latest timed spawn, from which the next interval is counted.
  EXPECT_DOUBLE_EQ(rig->spawnTimeNote, world.time().time);

  const auto* first = spawned[0]->GetComponent<Vok_PositionTween>();
  const auto* second = spawned[1]->GetComponent<Vok_PositionTween>();
  // The start drop begins at 12 and the timed one at 20, but both end at -1 and keep their x and
  // z.
  ExpectNear(first->from, Vec3(x1, 12, z1));
  EXPECT_EQ(first->to, Vec3(x1, -1, z1));
  EXPECT_EQ(second->from, Vec3(x2, 20, z2));
  EXPECT_EQ(second->to, Vec3(x2, -1, z2));
  EXPECT_FLOAT_EQ(first->animationTime, 18);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_TRUE(second->isPlaying());

  // One second of an 18 s fall. At an even pace the first would drop 13/18, about 0.7, to 11.3,
  // and the second 21/18, about 1.2, to 18.8. The bounds below leave room around those values.
  for (int i = 0; i < 60; ++i) world.Step(kFrame);
  EXPECT_LT(Y(spawned[0]), 12);
  EXPECT_GT(Y(spawned[0]), 10);
  EXPECT_LT(Y(spawned[1]), 20);
  EXPECT_GT(Y(spawned[1]), 18);
  EXPECT_FLOAT_EQ(spawned[1]->transform().position().x, x2);
}

TEST(SpawningRig, FinishedTargetsArePooledAndReusedLastInFirstOut) {
  World world;
  int copies = 0;
  RigBuilder b(world);
  b.rig->type = RigType::SpawnTarget;
  b.rig->spawnTarget = {TargetTemplate("T", &copies)};
  // A 1 s fall ends well before the next spawn, at least 5 s away, so both copies are in the pool
  // before one is needed.
  b.rig->moveTime = 1;
  ShootingTargetSetting* rig = b.Done();
  world.Step(kFrame);
  const std::vector<GameObject*> spawned = Spawned(rig);
  ASSERT_EQ(spawned.size(), 2u);

  // Both falls end after 1 s: hidden, pooled in the order they finished.
  for (int i = 0; i < 70; ++i) world.Step(kFrame);
  ASSERT_EQ(rig->hideTarget.size(), 2u);
  EXPECT_EQ(rig->hideTarget[0].get(), spawned[0]);
  EXPECT_EQ(rig->hideTarget[1].get(), spawned[1]);
  EXPECT_FALSE(spawned[0]->activeSelf());
  EXPECT_FALSE(spawned[1]->activeSelf());
  EXPECT_FLOAT_EQ(Y(spawned[0]), -1);

  // The next spawn (5 to 8 s after the first frame) takes the last one in, shown at height 20.
  const size_t objects = world.objectCount();
  while (rig->hideTarget.size() == 2) world.Step(kFrame);
  // The loop above ends in the frame a copy leaves the pool. The later one to finish, spawned[1],
  // is taken from the back, and spawned[0] stays.
  ASSERT_EQ(rig->hideTarget.size(), 1u);
  EXPECT_EQ(rig->hideTarget[0].get(), spawned[0]);
  EXPECT_TRUE(spawned[1]->activeSelf());
  EXPECT_FLOAT_EQ(Y(spawned[1]), 20);
  // Unchanged copy and object counts show that the spawn reused an object instead of building one.
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(world.objectCount(), objects);

  // Direct use: the pool first, then a fresh copy once it is empty.
  EXPECT_EQ(rig->GetNewSpawnTarget(), spawned[0]);
  EXPECT_TRUE(rig->hideTarget.empty());
  GameObject* fresh = rig->GetNewSpawnTarget();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(copies, 3);
  // Called by hand for a copy that has not finished a fall; it is hidden and put at the back of
  // the pool just the same.
  rig->OnFinishing(fresh);
  EXPECT_FALSE(fresh->activeSelf());
  EXPECT_EQ(rig->hideTarget.back().get(), fresh);
}

TEST(SpawningRig, FreezingOnFireLeavesSpawnedFallsRunning) {
  World world;
  auto* shooter = world.CreateObject("Player")->AddComponent<ShootingPlayerController>();
  RigBuilder b(world);
  b.rig->type = RigType::SpawnTarget;
  b.rig->spawnTarget = {TargetTemplate("T")};
  Vok_TweenRuntime* swing = AddSwing(*world.CreateObject("Mover", &b.root->transform()));
  ShootingTargetSetting* rig = b.Done();
  world.Step(kFrame);
  ASSERT_EQ(rig->tweenRuntings.size(), 1u);  // spawned falls are not runtimes of the rig
  EXPECT_EQ(rig->tweenRuntings[0].get(), swing);

  shooter->onFire.Invoke(std::make_shared<FireData>());
  EXPECT_FALSE(swing->enabled());
  const std::vector<GameObject*> spawned = Spawned(rig);
  ASSERT_EQ(spawned.size(), 2u);
  const float before = Y(spawned[1]);
  for (int i = 0; i < 30; ++i) world.Step(kFrame);
  // Fire stops the runtimes collected at start. The falls are separate Vok_PositionTween
  // components, so the copy keeps dropping during this half second.
  EXPECT_LT(Y(spawned[1]), before);
  EXPECT_TRUE(spawned[1]->GetComponent<Vok_PositionTween>()->enabled());
}

TEST(SpawningRig, NoTemplatesMeansNoSpawnsAndNoCrash) {
  World world;
  RigBuilder b(world);
  b.rig->type = RigType::SpawnTarget;
  ShootingTargetSetting* rig = b.Done();
  // The first step covers both the start drop and the timed drop, so each is tried with an empty
  // template list.
  for (int i = 0; i < 3; ++i) world.Step(kFrame);
  EXPECT_TRUE(Spawned(rig).empty());
  EXPECT_EQ(rig->SpawnTarget(), nullptr);
}
