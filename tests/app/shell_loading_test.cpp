// Scene loading: the boot loader's timing, the loader's synchronous and asynchronous sequences,
// dropped requests, the "StartScreen" rule and the analytics check started at boot.
#include <gtest/gtest.h>

#include <optional>

#include "app/auto_loader.h"
#include "app/load_manager.h"
#include "app/load_scene_controller.h"
#include "app/save_manager.h"
#include "engine/analytics.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "scenes/shell_scenes.h"

using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct LoadingTest : ::testing::Test {
  World world;

  void SetUp() override {
    for (const char* name : {"MainMenu", "A", "B", "StartScreen", "Other"}) world.RegisterScene(name, [](World&) {});
    world.RegisterScene("WithLoader", [](World& w) { w.CreateObject("Loader")->AddComponent<LoadManager>(); });
  }
  // The boot loader quiets the process-wide log; later tests must see Info lines again.
  void TearDown() override { engine::Log::SetMinimumLevel(engine::LogLevel::Info); }

  /// Steps until the active scene is name; the game clock then, or nullopt after maxSeconds.
  std::optional<double> TimeUntilActive(const std::string& name, double maxSeconds = 5) {
    while (world.time().time < maxSeconds) {
      world.Step(kFrame);
      if (world.activeScene() == name) return world.time().time;
    }
    return std::nullopt;
  }
  void StepSeconds(double seconds) {
    const double end = world.time().time + seconds;
    while (world.time().time + 1e-9 < end) world.Step(kFrame);
  }
};

}  // namespace

TEST_F(LoadingTest, WithTheDefaultsTheMenuIsActiveAboutTwoSecondsAfterStart) {
  world.RegisterScene("TestBoot", [](World& w) {
    w.CreateObject("LoadManager")->AddComponent<LoadManager>();
    w.CreateObject("AutoLoader")->AddComponent<AutoLoader>();  // PreloadingTime 1, Async false
  });
  world.LoadSceneNow("TestBoot");
  const auto active = TimeUntilActive("MainMenu");
  ASSERT_TRUE(active);
  // 1 s of preload, then the loader's 1 s wait.
  EXPECT_GT(*active, 1.95);
  EXPECT_LT(*active, 2.1);
}

TEST_F(LoadingTest, TheBootSceneStartsAnalyticsQuietsTheLogAndReachesTheMenu) {
  content::RegisterShellScenes(world, content::ShellOptions{nullptr, false});
  world.LoadSceneNow(content::kBootScene);
  auto* bar = world.Find("Bar")->GetComponent<engine::ui::Image>();
  float largestFill = 0;
  while (world.activeScene() == content::kBootScene && world.time().time < 5) {
    world.Step(kFrame);
    if (world.activeScene() == content::kBootScene) largestFill = std::max(largestFill, bar->fillAmount());
  }
  ASSERT_EQ(world.activeScene(), "MainMenu");
  // Async boot: 1 s preload, the load reaches 0.9 within a poll (0.125 s), then 1 s more.
  EXPECT_GT(world.time().time, 2.1);
  EXPECT_LT(world.time().time, 2.3);
  EXPECT_NEAR(largestFill, 0.9f, 1e-4f);  // the bar showed the held progress
  EXPECT_TRUE(world.service<engine::Analytics>().collectionEnabled());
  EXPECT_EQ(world.device().targetFrameRate, 60);
  EXPECT_TRUE(world.device().neverSleep);
  EXPECT_TRUE(SaveManager::Instance);  // made at boot, kept through the load

  // Routine lines are dropped from now on; problems still reach the log.
  engine::Log::ClearRecords();
  engine::Log::SetEcho(false);
  engine::Log::Info("routine");
  engine::Log::Error("problem");
  engine::Log::SetEcho(true);
  EXPECT_FALSE(engine::Log::Contains(engine::LogLevel::Info, "routine"));
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "problem"));
}

TEST_F(LoadingTest, WithoutALiveLoaderARequestLoadsAtTheEndOfTheFrame) {
  LoadManager::LoadScene("A", false);
  world.Step(kFrame);
  EXPECT_EQ(world.activeScene(), "A");
}

TEST_F(LoadingTest, ASynchronousRequestWaitsOneSecondAndASecondRequestIsDropped) {
  world.LoadSceneNow("WithLoader");
  LoadManager::LoadScene("A", false);
  ASSERT_TRUE(LoadManager::Instance->syncSequenceRunning());
  StepSeconds(0.5);
  LoadManager::LoadScene("B", false);
  const auto active = TimeUntilActive("A");
  ASSERT_TRUE(active);
  EXPECT_NEAR(*active, 1.0, 2 * kFrame);
  StepSeconds(2);
  EXPECT_EQ(world.activeScene(), "A");
}

TEST_F(LoadingTest, TheFirstLoaderCreatedStaysTheInstance) {
  world.RegisterScene("TwoLoaders", [](World& w) {
    w.CreateObject("First")->AddComponent<LoadManager>();
    w.CreateObject("Second")->AddComponent<LoadManager>();
  });
  world.LoadSceneNow("TwoLoaders");
  ASSERT_TRUE(LoadManager::Instance);
  EXPECT_EQ(LoadManager::Instance->gameObject().name(), "First");
}

TEST_F(LoadingTest, AnAsynchronousLoadActivatesNoEarlierThanOneSecondAfterReachingNinetyPercent) {
  world.LoadSceneNow("WithLoader");
  LoadManager* loader = LoadManager::Instance.get();
  LoadManager::LoadScene("A", true);
  LoadManager::LoadScene("B", true);  // dropped: an asynchronous sequence runs
  std::optional<double> reached;
  while (world.activeScene() != "A" && world.time().time < 5) {
    world.Step(kFrame);
    if (world.activeScene() == "A") break;
    if (!reached && loader->AsyncLoad() && loader->AsyncLoad()->progress >= 0.9f) reached = world.time().time;
  }
  ASSERT_EQ(world.activeScene(), "A");
  ASSERT_TRUE(reached);
  const double delay = world.time().time - *reached;
  EXPECT_GE(delay, 1.0 - 1e-6);
  EXPECT_LE(delay, 1.0 + 0.125 + 2 * kFrame);  // at most one poll late
  StepSeconds(1);
  EXPECT_EQ(world.activeScene(), "A");
}

TEST_F(LoadingTest, OnlyTheStartScreenKeepsTheAsynchronousLoadHandle) {
  // A loader that survives scene loads sees the loads it started finish.
  world.RegisterScene("KeptLoader", [](World& w) {
    engine::GameObject* go = w.CreateObject("Loader");
    go->AddComponent<LoadManager>();
    go->DontDestroyOnLoad();
  });
  world.LoadSceneNow("KeptLoader");
  LoadManager* loader = LoadManager::Instance.get();

  LoadManager::LoadScene("StartScreen", true);
  ASSERT_TRUE(TimeUntilActive("StartScreen"));
  EXPECT_TRUE(loader->AsyncLoad());
  EXPECT_FALSE(loader->asyncSequenceRunning());

  LoadManager::LoadScene("Other", true);
  ASSERT_TRUE(TimeUntilActive("Other"));
  EXPECT_FALSE(loader->AsyncLoad());
}

TEST_F(LoadingTest, AnUnknownSceneIsLoggedAndLeavesTheLoaderFree) {
  world.LoadSceneNow("WithLoader");
  engine::Log::ClearRecords();
  engine::Log::SetEcho(false);
  LoadManager::LoadScene("Nowhere", true);
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Nowhere"));
  EXPECT_FALSE(LoadManager::Instance->asyncSequenceRunning());
  LoadManager::LoadScene("A", true);
  EXPECT_TRUE(TimeUntilActive("A"));
  engine::Log::SetEcho(true);
}

TEST_F(LoadingTest, ASupersededAsynchronousLoadFreesTheLoaderThatStartedIt) {
  world.RegisterScene("KeptLoader", [](World& w) {
    engine::GameObject* go = w.CreateObject("Loader");
    go->AddComponent<LoadManager>();
    go->DontDestroyOnLoad();
  });
  world.LoadSceneNow("KeptLoader");
  LoadManager* loader = LoadManager::Instance.get();
  LoadManager::LoadScene("A", true);
  world.LoadScene(LoadManager::kStartScreen);  // a direct change, while the load is still below 0.9
  world.Step(kFrame);
  ASSERT_EQ(world.activeScene(), LoadManager::kStartScreen);
  ASSERT_TRUE(loader->AsyncLoad());  // kept: the scene is the start screen
  EXPECT_TRUE(loader->AsyncLoad()->cancelled);
  StepSeconds(1.5);
  EXPECT_EQ(world.activeScene(), LoadManager::kStartScreen);  // the superseded load never lands
  EXPECT_FALSE(loader->asyncSequenceRunning());
  LoadManager::LoadScene("B", true);  // so the next request is not dropped
  EXPECT_TRUE(TimeUntilActive("B", world.time().time + 3));
}

TEST_F(LoadingTest, TheTemplateLoadingSceneWaitsThenLoadsItsTargetWhileTheSliderFollows) {
  content::RegisterShellScenes(world, content::ShellOptions{nullptr, false});
  world.LoadSceneNow("A");
  world.SetTimeScale(0);  // left paused by the screen that asked for the meta-game
  world.asyncLoadFrames = 120;
  struct KeepDefault {
    ~KeepDefault() { LoadSceneController::loadSceneName = "Level"; }  // class-wide: later tests expect it
  } keepDefault;
  LoadSceneController::LoadScene("B");
  EXPECT_EQ(LoadSceneController::loadSceneName, "B");
  world.Step(kFrame);
  ASSERT_EQ(world.activeScene(), "Load");  // directly: no loader, no wait
  world.Step(kFrame);                      // its start
  EXPECT_EQ(world.timeScale(), 1.0f);
  LoadSceneController* controller = world.FindObjectOfType<LoadSceneController>();
  ASSERT_NE(controller, nullptr);
  engine::ui::Slider* slider = controller->slider.get();
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value(), 0.0f);

  const double started = world.time().time;
  // Bounded by frames, not by the clock: a clock left paused would never end the loop.
  for (int i = 0; i < 120 && !controller->async(); ++i) world.Step(kFrame);
  ASSERT_TRUE(controller->async());
  EXPECT_EQ(controller->async()->scene, "B");
  EXPECT_NEAR(world.time().time - started, 0.7, kFrame + 1e-6);
  EXPECT_TRUE(controller->async()->allowSceneActivation);

  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_GT(controller->sliderValue, 0.0f);
  EXPECT_EQ(slider->value(), controller->sliderValue);  // behind the load: it jumps to it
  slider->SetValue(0.5f);                               // ahead of the load: it creeps on
  world.Step(kFrame);
  EXPECT_LT(controller->sliderValue, 0.5f);
  EXPECT_NEAR(slider->value(), 0.5f + 0.5f * static_cast<float>(kFrame), 1e-5f);

  for (int i = 0; i < 180 && world.activeScene() != "B"; ++i) world.Step(kFrame);
  EXPECT_EQ(world.activeScene(), "B");
}

TEST(Analytics, TheCheckCompletesOnALaterFrameAndJoinsRepeatedRequests) {
  World world;
  auto& analytics = world.service<engine::Analytics>();
  std::vector<engine::DependencyStatus> seen;
  analytics.CheckDependenciesAsync(world, [&](engine::DependencyStatus s) { seen.push_back(s); });
  analytics.CheckDependenciesAsync(world, [&](engine::DependencyStatus s) { seen.push_back(s); });
  EXPECT_TRUE(seen.empty());  // never inside the request
  EXPECT_EQ(analytics.checksStarted(), 1);
  for (int i = 0; i < 4 && seen.empty(); ++i) world.Step(kFrame);
  EXPECT_EQ(seen, (std::vector{engine::DependencyStatus::Available, engine::DependencyStatus::Available}));
  EXPECT_FALSE(analytics.checkPending());
}

TEST(Analytics, EventsAreKeptOnlyWhileCollectionIsOn) {
  World world;
  auto& analytics = world.service<engine::Analytics>();
  analytics.LogEvent(world, "before");
  engine::Log::ClearRecords();
  engine::Log::SetEcho(false);
  analytics.SetCollectionEnabled(true);
  analytics.LogEvent(world, "menu_open", {{"scene", "MainMenu"}});
  engine::Log::SetEcho(true);
  ASSERT_EQ(analytics.events().size(), 1u);
  EXPECT_EQ(analytics.events()[0].name, "menu_open");
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Info, "analytics: menu_open scene=MainMenu"));
}
