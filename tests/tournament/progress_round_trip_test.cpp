// A badge's way round: collected in a match through the real scenes, written to the local service's
// file, read back by a fresh game (new world, empty saved values) and shown collected in the badge
// room. The same match's finish window shows only what that match earned.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "art/badge_art.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "match/game_controller.h"
#include "match/magistrate.h"
#include "progression/progress_state.h"
#include "progression/progression_tables.h"
#include "scenes/game_scene.h"
#include "shooting/shooting_player_controller.h"
#include "tournament/custom_data.h"
#include "tournament_local/lobby_view.h"
#include "tournament_local/local_service.h"

namespace {

using engine::GameObject;
using engine::Vec2;

/// One run of the game: a world with every scene, the local service on the given file, booted to
/// the main menu with the tutorial already done. before runs on the fresh saved values.
struct GameRun {
  engine::World world;
  headless::Runner runner{world};
  std::unique_ptr<tournament_local::LocalTournamentService> service;

  GameRun(const std::filesystem::path& serviceFile, const std::function<void(engine::KeyValueStore&)>& before = {}) {
    engine::Log::SetEcho(false);
    world.screen().width = 1080;
    world.screen().height = 1920;
    content::ShellOptions shell;
    shell.warmSounds = false;
    shell.addToBoot = [](engine::World& w) { content::AddProgressionRecord(w); };
    content::RegisterAllScenes(world, shell);
    tournament_local::ServiceOptions options;
    options.seed = 99;
    options.storePath = serviceFile;
    service = std::make_unique<tournament_local::LocalTournamentService>(world, options);
    tournament::TournamentClient::SetCurrent(service.get());
    world.store().SetInt("TutorialCompleted", 1);
    if (before) before(world.store());
    world.LoadSceneNow(content::kBootScene);
  }
  ~GameRun() {
    tournament::TournamentClient::SetCurrent(nullptr);
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);  // the boot quiets the process-wide log
    service.reset();
  }

  bool InScene(const char* name, int frames = 900) {
    return runner.RunUntil([&] { return world.activeScene() == name; }, frames);
  }
  void TapOn(GameObject& go) {
    const engine::Rect r = engine::ui::RectTransformOf(go).ScreenRect();
    const Vec2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    runner.pointer().Press(at);
    runner.Run(2);
    runner.pointer().Release(at);
    runner.Run(2);
  }
  bool Tap(const std::string& name) {
    GameObject* go = world.Find(name);
    if (!go || !go->activeInHierarchy()) return false;
    TapOn(*go);
    return true;
  }
  /// Main menu, Play: the lobby takes the screen.
  void ToLobby() {
    ASSERT_TRUE(InScene("MainMenu"));
    runner.Run(30);
    ASSERT_TRUE(Tap("Play"));
    ASSERT_TRUE(runner.RunUntil([&] { return service->screenTaken(); }, 120));
  }
  /// Five well-aimed shots (released soon after the sight is up) to the finish window.
  void PlayFive() {
    auto shooter = [] { return ShootingPlayerController::instance().get(); };
    ASSERT_TRUE(runner.RunUntil([] { return Magistrate::Instance && Magistrate::Instance->GameStarted(); }, 9 * 60));
    for (int shot = 0; shot < 5; ++shot) {
      ASSERT_TRUE(runner.RunUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::Wait; }, 900));
      const Vec2 middle{540, 960};
      runner.pointer().Press(middle);
      ASSERT_TRUE(runner.RunUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::Aim; }, 240));
      runner.Run(10);
      runner.pointer().Release(middle);
      GameController* game = GameController::instance().get();
      ASSERT_TRUE(runner.RunUntil([&] { return game->gamingData()->roundCount == shot + 1; }, 2400)) << "shot " << shot;
    }
    ASSERT_TRUE(runner.RunUntil([] { return Magistrate::Instance->GameEnded(); }, 600));
    runner.Run(30);
  }
  /// Names of the shown children of the finish window's strip half.
  std::vector<GameObject*> Shown(const std::string& half) {
    std::vector<GameObject*> out;
    engine::Transform* icons = world.Find(half)->transform().Find("Icons");
    for (engine::Transform* child : icons->children())
      if (child->gameObject().activeSelf()) out.push_back(&child->gameObject());
    return out;
  }
};

std::filesystem::path ServiceFile() {
  return std::filesystem::path(::testing::TempDir()) / ("room-round-trip-" + std::to_string(::getpid()) + ".sqlite");
}

TEST(ProgressRoundTripTest, ABadgeCollectedInAMatchIsAtTheServiceAndShowsCollectedAfterARestart) {
  const std::filesystem::path file = ServiceFile();
  std::filesystem::remove(file);
  {
    // Earned before this match: an achievement (and its badge's flag) the strips must not show.
    GameRun first(file, [](engine::KeyValueStore& store) {
      store.SetInt("Miss_1_Achievement", 1);
      store.SetInt("Max_5_Achievement", 1);
    });
    first.ToLobby();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    first.service->EnterTournament(0);
    ASSERT_TRUE(first.InScene("Game"));
    first.PlayFive();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // five well-aimed shots complete "Shoot_5_Achievement" in this match
    EXPECT_EQ(first.world.store().GetInt("Shoot_5_Achievement"), 1);
    std::vector<GameObject*> icons = first.Shown("NewAchievements");
    auto shows = [&](const std::shared_ptr<const engine::ui::Sprite>& sprite) {
      return std::any_of(icons.begin(), icons.end(),
                         [&](GameObject* icon) { return icon->GetComponent<engine::ui::Image>()->sprite == sprite; });
    };
    EXPECT_TRUE(shows(content::art::AchievementIconSprite("shot", 1)));
    EXPECT_FALSE(shows(content::art::AchievementIconSprite("miss", 1))) << "completed before the match";
    EXPECT_LE(icons.size(), 3u);
    std::vector<std::string> badges;
    for (GameObject* badge : first.Shown("NewBadges")) badges.push_back(badge->name());
    EXPECT_NE(std::find(badges.begin(), badges.end(), "Shoot_5_Achievement"), badges.end());
    EXPECT_EQ(std::find(badges.begin(), badges.end(), "Max_5_Achievement"), badges.end())
        << "collected before the match";

    ASSERT_TRUE(first.Tap("Submit"));
    first.runner.Run(10);  // the write's notification
    EXPECT_EQ(first.service->store().Get("PlayerData", "Shoot_5_Achievement"), std::optional<std::string>("1"));
    ASSERT_TRUE(first.InScene("EmptyRoom", 60 * 8));
  }
  {
    // A fresh install of the game against the same service.
    GameRun second(file);
    EXPECT_EQ(second.world.store().GetInt("Shoot_5_Achievement"), 0);
    second.ToLobby();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    second.TapOn(second.service->lobby()->progressionButton()->gameObject());
    ASSERT_TRUE(second.InScene("AchievesRoom"));
    second.runner.Run(10);
    GameObject* row = nullptr;
    for (ProgressState* state : second.world.FindObjectsOfType<ProgressState>(false))
      if (state->gameObject().name() == "Shoot_5_Achievement") row = &state->gameObject();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->GetComponent<ProgressState>()->Element().State());
    EXPECT_EQ(row->transform().parent()->gameObject().name(), "Completed");
    EXPECT_TRUE(row->activeInHierarchy());
    engine::Transform* strip = second.world.Find("MainBadges") ? &second.world.Find("MainBadges")->transform()
                                                               : nullptr;
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->gameObject().activeInHierarchy()) << "the strip of collected badges is shown";
    EXPECT_NE(strip->Find("Shoot_5_Achievement"), nullptr);
    // the service's value reached the saved values too (the customisation reads the flag there)
    EXPECT_EQ(second.world.store().GetInt("Shoot_5_Achievement"), 1);
  }
  std::filesystem::remove(file);
}

}  // namespace
