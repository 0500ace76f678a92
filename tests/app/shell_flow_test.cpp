// A first run through the real scenes with the local tournament service, driven by the pointer
// only: boot, menu, the tutorial skipped, Play again, the lobby, a tournament entered.
#include <gtest/gtest.h>

#include "app/load_manager.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "scenes/shell_scenes.h"
#include "tournament/custom_data.h"
#include "tournament_local/lobby_view.h"
#include "tournament_local/local_service.h"
#include "tutorial/tutorial_controller.h"

namespace {

struct FlowTest : ::testing::Test {
  engine::World world;
  tournament_local::LocalTournamentService service{world};  // store in memory
  headless::Runner runner{world};

  void SetUp() override {
    tournament::TournamentClient::SetCurrent(&service);
    content::ShellOptions shell;
    shell.addToBoot = [](engine::World& w) { w.CreateObject("CustomData")->AddComponent<CustomData>(); };
    shell.warmSounds = false;
    content::RegisterShellScenes(world, shell);
    world.LoadSceneNow(content::kBootScene);
  }
  void TearDown() override { tournament::TournamentClient::SetCurrent(nullptr); }

  /// Presses and releases the pointer on a shown button; false when there is none of that name.
  bool Tap(const std::string& name) {
    engine::GameObject* go = world.Find(name);
    if (!go || !go->activeInHierarchy()) return false;
    TapAt(Centre(*go));
    return true;
  }
  void TapAt(engine::Vec2 at) {
    runner.pointer().Press(at);
    runner.Run(2);
    runner.pointer().Release(at);
    runner.Run(2);
  }
  static engine::Vec2 Centre(engine::GameObject& go) {
    const engine::Rect r = engine::ui::RectTransformOf(go).ScreenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
};

}  // namespace

TEST_F(FlowTest, FirstRunReachesTheLobbyThroughTheTutorialAndEntersATournament) {
  ASSERT_TRUE(runner.RunUntil([&] { return world.activeScene() == "MainMenu"; }, 600));
  runner.Run(30);

  ASSERT_TRUE(Tap("Play"));
  runner.Run(45);  // the window has popped open and the first page shows
  ASSERT_TRUE(TutorialController::Instance);
  EXPECT_FALSE(service.launched());
  ASSERT_TRUE(Tap("Step0Skip"));
  EXPECT_FALSE(TutorialController::Instance);

  ASSERT_TRUE(Tap("Play"));
  runner.Run(3);
  ASSERT_TRUE(service.launched());
  ASSERT_TRUE(service.screenTaken());
  ASSERT_NE(service.lobby(), nullptr);
  EXPECT_TRUE(service.lobby()->root()->activeInHierarchy());

  // A press on the first card goes to the lobby, not to the menu underneath.
  engine::ui::Button* card = service.lobby()->tournamentButtons().at(0).get();
  ASSERT_NE(card, nullptr);
  TapAt(Centre(card->gameObject()));
  runner.Run(3);
  EXPECT_EQ(service.currentTournament(), std::optional<size_t>(0));
  EXPECT_FALSE(service.screenTaken());
  ASSERT_TRUE(service.GetMatchInfo());
  EXPECT_EQ(service.GetMatchInfo()->gameParameters.at("level"), std::to_string(service.tournaments()[0].level));
  // The match scene is requested through the menu's loader: its one-second wait is running.
  ASSERT_TRUE(LoadManager::Instance);
  EXPECT_TRUE(LoadManager::Instance->syncSequenceRunning());
}
