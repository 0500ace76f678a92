// The badge room through the real scenes: the lobby's progression entry opens it, "All badges"
// opens the panel and the back button closes it again, a second press leaves through the empty
// room while the lobby takes the screen; opened directly, the room still lists every badge.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "progression/achieves_manager.h"
#include "progression/progress_badge.h"
#include "progression/progress_state.h"
#include "progression/progression_tables.h"
#include "scenes/game_scene.h"
#include "tournament/custom_data.h"
#include "tournament_local/lobby_view.h"
#include "tournament_local/local_service.h"

namespace {

using engine::GameObject;

// Runs the badge room against a fresh world per test, with a local tournament service installed as
// the current client. The tests act only through stored values, scene loads and pointer presses,
// then run frames until the scene or the service's hold on the screen changes. Badges are counted
// by the container they hang under, so the checks follow the object tree the room has built.
struct RoomScenario : ::testing::Test {
  engine::World world;
  headless::Runner runner{world};
  std::unique_ptr<tournament_local::LocalTournamentService> service;

  void SetUp() override {
    engine::Log::SetEcho(false);
    world.screen().width = 1080;
    world.screen().height = 1920;
    content::ShellOptions shell;
    shell.warmSounds = false;
    shell.addToBoot = [](engine::World& w) { content::AddProgressionRecord(w); };
    content::RegisterAllScenes(world, shell);
    service = std::make_unique<tournament_local::LocalTournamentService>(world);
    tournament::TournamentClient::SetCurrent(service.get());
  }
  void TearDown() override {
    // The current client is a raw pointer into the service, so it is cleared before the service is
    // destroyed.
    tournament::TournamentClient::SetCurrent(nullptr);
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
    service.reset();
  }
  bool InScene(const char* name, int frames = 900) {
    return runner.RunUntil([&] { return world.activeScene() == name; }, frames);
  }
  // Presses the centre of the object's screen rectangle: x 100 and width 200 give 200. Frames run
  // after both the press and the release, so the two never fall into the same frame. Unlike Tap,
  // it does not check that the object is active.
  void TapOn(GameObject& go) {
    const engine::Rect r = engine::ui::RectTransformOf(go).ScreenRect();
    const engine::Vec2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    runner.pointer().Press(at);
    runner.Run(2);
    runner.pointer().Release(at);
    runner.Run(2);
  }
  // A missing or inactive object gives false and leaves the pointer untouched.
  bool Tap(const std::string& name) {
    GameObject* go = world.Find(name);
    if (!go || !go->activeInHierarchy()) return false;
    TapOn(*go);
    return true;
  }
  // Only the direct parent's name counts; a state nested deeper or without a parent is skipped.
  int Count(const char* container) {
    int n = 0;
    for (ProgressState* state : world.FindObjectsOfType<ProgressState>(true))
      if (state->transform().parent() && state->transform().parent()->gameObject().name() == container) ++n;
    return n;
  }
};

TEST_F(RoomScenario, LobbyRoomPanelBackAndBackToTheLobbyThroughTheEmptyRoom) {
  // Both values are stored before the boot scene loads, so start-up code already finds them.
  world.store().SetInt("TutorialCompleted", 1);
  world.store().SetInt("Score_5k_Achievement", 1);  // one badge collected on this device
  world.LoadSceneNow(content::kBootScene);
  ASSERT_TRUE(InScene("MainMenu"));
  runner.Run(30);
  ASSERT_TRUE(Tap("Play"));
  ASSERT_TRUE(runner.RunUntil([&] { return service->screenTaken(); }, 120));

  TapOn(service->lobby()->progressionButton()->gameObject());
  EXPECT_FALSE(service->screenTaken());
  ASSERT_TRUE(InScene("AchievesRoom"));
  runner.Run(30);
  // The expected total comes from the loaded elements, so the checks follow the tables when badges
  // are added.
  const size_t badges = content::LoadProgressionElements(world).size();
  EXPECT_EQ(Count("Completed"), 1);
  EXPECT_EQ(static_cast<size_t>(Count("NotCompleted")), badges - 1);
  EXPECT_TRUE(world.Find("BadgesMain")->activeInHierarchy());

  ASSERT_TRUE(Tap("AllBadges"));
  runner.Run(40);
  GameObject* panel = world.Find("BadgesPanel");
  ASSERT_TRUE(panel && panel->activeInHierarchy());
  // rows of three, every badge once; the open ones faded
  engine::Transform* rows = panel->transform().Find("Rows");
  // Division rounded up: 7 badges give 9 / 3 = 3 rows, 6 give 8 / 3 = 2.
  ASSERT_EQ(rows->children().size(), (badges + 2) / 3);
  size_t placed = 0;
  for (engine::Transform* row : rows->children()) {
    EXPECT_LE(row->children().size(), 3u);
    placed += row->children().size();
  }
  EXPECT_EQ(placed, badges);
  EXPECT_EQ(panel->transform().Find("CollectedText")->gameObject().GetComponent<engine::ui::Text>()->text,
            "COLLECTED 1/" + std::to_string(badges));

  ASSERT_TRUE(Tap("BackButton"));  // closes the panel only
  // The closed panel stays alive as an inactive object, so the pointer taken earlier is still used
  // to read its own flag.
  runner.Run(40);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(world.activeScene(), "AchievesRoom");
  EXPECT_FALSE(service->screenTaken());

  ASSERT_TRUE(Tap("BackButton"));  // leaves
  // Only the four frames of the tap have run, so the lobby must take the screen before the scene
  // changes.
  EXPECT_TRUE(service->screenTaken()) << "the lobby takes the screen at once";
  EXPECT_TRUE(world.Find("Hide")->activeInHierarchy()) << "the room is covered while it hands over";
  ASSERT_TRUE(InScene("EmptyRoom", 180));
  EXPECT_TRUE(service->screenTaken());
}

TEST_F(RoomScenario, OpenedDirectlyTheRoomListsEveryBadge) {
  // Boot is skipped and nothing is stored, so every badge is expected under the uncompleted
  // container.
  world.LoadSceneNow("AchievesRoom");
  runner.Run(10);
  ASSERT_TRUE(CustomData::Instance());
  EXPECT_EQ(static_cast<size_t>(Count("NotCompleted")), content::LoadProgressionElements(world).size());
  const auto managers = world.FindObjectsOfType<Progression::AchievesManager>(true);
  ASSERT_EQ(managers.size(), 1u);
  ASSERT_TRUE(managers[0]->_badgesMain);
  EXPECT_FALSE(managers[0]->_badgesMain->activeSelf()) << "nothing collected: no strip";
}

}  // namespace
