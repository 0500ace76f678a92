// Scenes: registration, synchronous and asynchronous loads, survivors, "scene loaded" listeners.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/world.h"
#include "support/recorder.h"

using engine::GameObject;
using engine::Ref;
using engine::World;
using testing_support::Journal;
using testing_support::Recorder;

namespace {
constexpr double kFrame = 1.0 / 60.0;

struct SceneTest : ::testing::Test {
  World world;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  void SetUp() override {
    for (const char* name : {"One", "Two"}) {
      // The builder runs later, when the scene is loaded. Capturing name by value keeps the
      // pointer to the string literal and not a reference to a loop variable that is gone by then.
      world.RegisterScene(name, [this, name](World& w) {
        w.CreateObject(std::string(name) + "Root")->AddComponent<Recorder>(journal, name);
      });
    }
  }
};
}  // namespace

TEST_F(SceneTest, LoadDestroysEverythingButSurvivorsAndBuildsAtTheEndOfTheFrame) {
  world.LoadSceneNow("One");
  GameObject* keeper = world.CreateObject("Keeper");
  GameObject* keptChild = world.CreateObject("KeptChild", &keeper->transform());
  keptChild->DontDestroyOnLoad();  // marks the whole tree of its root
  // A Ref turns false once its object is destroyed, which a raw pointer could not tell after the
  // load.
  Ref<GameObject> oneRoot = world.Find("OneRoot");
  std::vector<std::string> loaded;
  world.sceneLoaded.Subscribe(
      [&](const std::string& name) { loaded.push_back(name + "@" + std::to_string(journal->size())); });

  world.LoadScene("Two");
  EXPECT_EQ(world.activeScene(), "One");  // not before the frame ends
  world.Step(kFrame);
  EXPECT_EQ(world.activeScene(), "Two");
  EXPECT_FALSE(oneRoot);
  EXPECT_NE(world.Find("Keeper"), nullptr);
  EXPECT_NE(world.Find("KeptChild"), nullptr);
  EXPECT_NE(world.Find("TwoRoot"), nullptr);
  // Listeners run after the new scene's creation hooks and before its start.
  ASSERT_EQ(loaded.size(), 1u);
  const std::vector<std::string> two = testing_support::HooksOf(*journal, "Two");
  EXPECT_EQ(two, (std::vector<std::string>{"Awake", "OnEnable"}));
  // The listener noted the journal's length when it ran. An equal length now means that no hook
  // was recorded after it in that step; a Start in the same frame would have made the journal
  // longer.
  EXPECT_EQ(loaded[0], "Two@" + std::to_string(journal->size()));
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndIgnored) {
  // Echo outlives this test, so the last line turns it back on. The checks in between are
  // non-fatal, so that line is reached even if one fails.
  engine::Log::SetEcho(false);
  world.LoadSceneNow("One");
  world.LoadScene("Nowhere");
  world.Step(kFrame);
  EXPECT_EQ(world.activeScene(), "One");
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Nowhere"));
  engine::Log::SetEcho(true);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  world.LoadSceneNow("One");
  auto op = world.LoadSceneAsync("Two");
  // This has to be set before the first step, or the load could be activated as soon as it is
  // ready.
  op->allowSceneActivation = false;
  float last = 0;
  for (int i = 0; i < 20; ++i) {
    world.Step(kFrame);
    EXPECT_GE(op->progress, last);
    last = op->progress;
  }
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(world.activeScene(), "One");

  op->allowSceneActivation = true;
  world.Step(kFrame);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(world.activeScene(), "Two");
}

TEST_F(SceneTest, ASynchronousChangeSupersedesAHeldAsyncLoadAndLaterLoadsStillRun) {
  world.RegisterScene("Three", [](World&) {});
  world.LoadSceneNow("One");
  auto held = world.LoadSceneAsync("Two");
  held->allowSceneActivation = false;
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  ASSERT_FLOAT_EQ(held->progress, 0.9f);

  world.LoadScene("Three");
  auto after = world.LoadSceneAsync("One");  // begun after the change was asked for: not superseded
  after->allowSceneActivation = false;
  world.Step(kFrame);
  EXPECT_EQ(world.activeScene(), "Three");
  // isDone only says that the operation is over; cancelled is what tells a superseded load from
  // one that was activated.
  EXPECT_TRUE(held->isDone);
  EXPECT_TRUE(held->cancelled);
  EXPECT_FLOAT_EQ(held->progress, 0.9f);  // where it stood
  EXPECT_FALSE(after->isDone);

  // Allowing the superseded load now changes nothing; the later one is not stuck behind it.
  held->allowSceneActivation = true;
  // The later load has to climb to 0.9 within these frames, which it could not do while queued
  // behind the superseded one.
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  EXPECT_EQ(world.activeScene(), "Three");
  EXPECT_FLOAT_EQ(after->progress, 0.9f);
  after->allowSceneActivation = true;
  world.Step(kFrame);
  EXPECT_EQ(world.activeScene(), "One");
  EXPECT_TRUE(after->isDone);
  EXPECT_FALSE(after->cancelled);
  EXPECT_FLOAT_EQ(held->progress, 0.9f);

  // A load swapped in at once supersedes every load queued before it.
  auto pending = world.LoadSceneAsync("Two");
  world.LoadSceneNow("Three");
  EXPECT_TRUE(pending->cancelled);
  // Nothing holds this load back from activation, and ten frames were enough above to reach 0.9,
  // so "Two" would take over here had the load not been cancelled.
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  EXPECT_EQ(world.activeScene(), "Three");
}
