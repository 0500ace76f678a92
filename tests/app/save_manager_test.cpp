// Saved values: first-run defaults, device settings, survival across scenes, the progression hook.
#include <gtest/gtest.h>

#include <limits>

#include "app/save_manager.h"
#include "engine/store.h"
#include "engine/world.h"

using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Compared as a whole vector with the store's Keys(), so order counts as well as content: a
// default that is added, dropped or moved has to be changed here too. "FirstPlay" stands last
// because its presence marks the set as complete.
const std::vector<std::string> kDefaultKeys = {"Language",    "Music",       "Sound",           "Haptic",
                                               "MusicVolume", "SoundVolume", "Weapon_0_Opened", "RedDot_0_Opened",
                                               "Weapon",      "RedDot",      "FirstPlay"};

/// Records what Save passes on, and whether it claims the client is present.
class FakeHook : public ProgressionHook {
 public:
  bool present = true;
  std::vector<std::pair<std::string, int32_t>> writes;
  bool ClientPresent() const override { return present; }
  // Records without looking at present, so a write passed on while the client is absent would show
  // up in the list.
  void WriteFromClient(const std::string& key, int32_t value) override { writes.emplace_back(key, value); }
};

// Each test gets its own World, and no scene is loaded during set-up, so a test can seed the store
// before SaveManager starts.
struct SaveManagerTest : ::testing::Test {
  World world;
  void SetUp() override {
    world.RegisterScene("WithSaveManager", [](World& w) { w.CreateObject("Save")->AddComponent<SaveManager>(); });
    world.RegisterScene("Empty", [](World&) {});
  }
  // The hook is static and outlives the fixture, while each FakeHook is local to a test body;
  // clearing it keeps a later test's Save from calling a destroyed object.
  void TearDown() override { SaveManager::SetProgressionHook(nullptr); }
};

}  // namespace

TEST_F(SaveManagerTest, FreshStoreGetsExactlyTheElevenDefaultsFirstPlayLast) {
  world.LoadSceneNow("WithSaveManager");
  EXPECT_EQ(world.store().Keys(), kDefaultKeys);
  EXPECT_EQ(SaveManager::Load("MusicVolume"), 100);
  EXPECT_EQ(SaveManager::Load("SoundVolume"), 100);
  EXPECT_EQ(SaveManager::Load("Weapon_0_Opened"), 1);
  EXPECT_EQ(SaveManager::Load("FirstPlay"), 1);
  EXPECT_EQ(SaveManager::Load("TutorialCompleted"), 0);  // never written reads 0
}

TEST_F(SaveManagerTest, ASecondStartRewritesNoDefault) {
  // Seeding the marker makes this look like a later start. The exact key list then proves that
  // none of the other nine defaults was added.
  world.store().SetInt("FirstPlay", 1);
  world.store().SetInt("Music", 0);
  world.LoadSceneNow("WithSaveManager");
  EXPECT_EQ(world.store().Keys(), (std::vector<std::string>{"FirstPlay", "Music"}));
  EXPECT_EQ(SaveManager::Load("Music"), 0);
}

TEST_F(SaveManagerTest, AnInterruptedFirstRunWritesEveryDefaultAgain) {
  world.store().SetInt("Language", 2);  // a first run stopped before "FirstPlay" was written
  world.LoadSceneNow("WithSaveManager");
  // The stored 2 goes back to 0: without "FirstPlay", values already present are overwritten, not
  // kept.
  EXPECT_EQ(SaveManager::Load("Language"), 0);
  EXPECT_EQ(SaveManager::Load("FirstPlay"), 1);
}

TEST_F(SaveManagerTest, AppliesTheDeviceSettings) {
  world.LoadSceneNow("WithSaveManager");
  EXPECT_EQ(world.device().targetFrameRate, 60);
  EXPECT_EQ(world.device().vSyncCount, 0);
  EXPECT_TRUE(world.device().neverSleep);
  EXPECT_FALSE(world.device().runInBackground);
}

TEST_F(SaveManagerTest, TheFirstSurvivesSceneLoadsAndLaterOnesRemoveThemselves) {
  world.LoadSceneNow("WithSaveManager");
  engine::Ref<SaveManager> first = SaveManager::Instance;
  ASSERT_TRUE(first);
  world.LoadScene("Empty");
  world.Step(kFrame);
  world.LoadScene("WithSaveManager");
  world.Step(kFrame);
  world.Step(kFrame);
  // The Ref turns empty if its object is destroyed, so this checks survival itself; the next two
  // lines rule out a replaced Instance and a lingering duplicate.
  EXPECT_TRUE(first);
  EXPECT_EQ(SaveManager::Instance.get(), first.get());
  EXPECT_EQ(world.FindObjectsOfType<SaveManager>(true).size(), 1u);
}

TEST_F(SaveManagerTest, SaveFeedsTheProgressionHookOnlyWhileTheClientIsPresent) {
  FakeHook hook;
  SaveManager::SetProgressionHook(&hook);
  // No scene is loaded here, so Save has to work without a SaveManager component. The 3 is saved
  // while the client is absent and must not be forwarded later; only the 4 reaches the hook.
  hook.present = false;
  SaveManager::Save("Shoot_Target", 3);
  hook.present = true;
  SaveManager::Save("Shoot_Target", 4);
  EXPECT_EQ(SaveManager::Load("Shoot_Target"), 4);
  ASSERT_EQ(hook.writes.size(), 1u);
  EXPECT_EQ(hook.writes[0], (std::pair<std::string, int32_t>{"Shoot_Target", 4}));
}

// A counter a replay may hold at the largest 32-bit value counts no further (one more would
// overflow).
TEST_F(SaveManagerTest, IncrementCountsUpAndStopsAtTheLargestValue) {
  world.LoadSceneNow("WithSaveManager");
  // The key has never been written, so counting starts from 0: 0, 1, 2.
  SaveManager::Increment("Shoot_Target");
  SaveManager::Increment("Shoot_Target");
  EXPECT_EQ(SaveManager::Load("Shoot_Target"), 2);
  SaveManager::Save("Shoot_Target", std::numeric_limits<int32_t>::max());
  SaveManager::Increment("Shoot_Target");
  EXPECT_EQ(SaveManager::Load("Shoot_Target"), std::numeric_limits<int32_t>::max());
}
