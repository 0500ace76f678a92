// Whole matches through the real "Game" scene, played with the scripted pointer of the headless
// runner: five shots, the finish window, the score report, the way back to the lobby and the next
// match; and the same tournament seed and touches giving the same match twice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/load_manager.h"
#include "boost_hud/counter.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "match/game_controller.h"
#include "match/magistrate.h"
#include "scenes/game_scene.h"
#include "shooting/shooting_player_controller.h"
#include "tournament/custom_data.h"
#include "tournament/zobrix_controller.h"
#include "tournament_local/local_service.h"
#include "tournament_local/scripted_client.h"

namespace {

using engine::Vec2;

/// Frames (1/60 s) from the scene opening until the boost machine, left alone, has closed and
/// started the match: 0.525 s to the start, 3.25 s of spin, up to 1 s of slowing, up to 1.25 s of
/// creeping and the 1 s pause make about 7 s; 9 s are allowed.
constexpr int kMachineFrames = 9 * 60;

struct Played {
  int score = 0;
  std::vector<std::string> draws;  // the tournament draws, in order
  std::vector<std::string> lines;  // the finish window's shot lines
};

/// A world with every scene, a portrait screen, and the runner's pointer.
struct Game {
  engine::World world;
  headless::Runner runner{world};

  explicit Game(uint64_t engineSeed = 7) {
    engine::Log::SetEcho(false);
    world.random().Seed(engineSeed);
    world.screen().width = 1080;
    world.screen().height = 1920;
    content::ShellOptions shell;
    shell.warmSounds = false;
    shell.addToBoot = [](engine::World& w) { w.CreateObject("CustomData")->AddComponent<CustomData>(); };
    content::RegisterAllScenes(world, shell);
  }

  Vec2 Centre() const { return {540, 960}; }
  static Vec2 CentreOf(engine::GameObject& go) {
    const engine::Rect r = engine::ui::RectTransformOf(go).ScreenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
  bool Tap(const std::string& name) {
    engine::GameObject* go = world.Find(name);
    if (!go || !go->activeInHierarchy()) return false;
    const Vec2 at = CentreOf(*go);
    runner.pointer().Press(at);
    runner.Run(2);
    runner.pointer().Release(at);
    runner.Run(2);
    return true;
  }
  ShootingPlayerController* shooter() const { return ShootingPlayerController::instance().get(); }
  Magistrate* referee() const { return Magistrate::Instance.get(); }

  /// One shot as a player takes it: press in the middle of the screen, hold until the sight is up,
  /// drag a little, hold a moment, release; then wait for the next round.
  void Shoot(int shot, float dragX) {
    ASSERT_TRUE(
        runner.RunUntil([&] { return shooter() && shooter()->gamingStatus() == PlayerGamingStatus::Wait; }, 900))
        << "shot " << shot << ": the shooter never waited for a touch";
    const Vec2 at = Centre();
    runner.pointer().Press(at);
    ASSERT_TRUE(runner.RunUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::Aim; }, 240));
    runner.pointer().Move(at + Vec2(dragX, -10));
    runner.Run(20);
    runner.pointer().Move(at);
    runner.Run(10);
    runner.pointer().Release(at);
    GameController* game = GameController::instance().get();
    ASSERT_TRUE(runner.RunUntil([&] { return game->gamingData()->roundCount == shot + 1; }, 2400))
        << "shot " << shot << " never finished";
  }

  /// Plays five shots from the opened scene to the counted finish window.
  Played PlayFive() {
    Played out;
    EXPECT_TRUE(runner.RunUntil([&] { return referee() && referee()->GameStarted(); }, kMachineFrames));
    for (int shot = 0; shot < 5; ++shot) {
      Shoot(shot, shot % 2 ? 30.0f : -30.0f);
      if (::testing::Test::HasFatalFailure()) return out;
    }
    EXPECT_TRUE(runner.RunUntil([&] { return referee()->GameEnded(); }, 600));
    engine::GameObject* finish = referee()->FinishWindow.get();
    EXPECT_TRUE(finish && finish->activeInHierarchy());
    // the counter arrives at the score
    EXPECT_TRUE(runner.RunUntil([&] { return !referee()->TotalScoreCounter->counting(); }, 600));
    runner.RunSeconds(0.6);  // the window has popped open (a score of 0 counts at once)
    out.score = referee()->Score();
    for (const auto& line : referee()->ShootsInfo) out.lines.push_back(line ? line->text : "?");
    return out;
  }
};

std::vector<std::string> Draws(const tournament_local::ScriptedTournamentClient& client) {
  std::vector<std::string> out;
  for (const std::string& call : client.calls)
    if (call.rfind("Random", 0) == 0) out.push_back(call);
  return out;
}

Played PlayScripted(uint64_t seed, const std::string& level = "11") {
  Game game;
  tournament_local::ScriptedTournamentClient client;
  client.generator = tournament_local::Pcg32(seed);
  tournament::MatchInfo info;
  info.gameParameters["level"] = level;
  client.matchInfo = info;
  tournament::TournamentClient::SetCurrent(&client);
  game.world.LoadSceneNow("Game");
  Played played = game.PlayFive();
  played.draws = Draws(client);
  tournament::TournamentClient::SetCurrent(nullptr);
  return played;
}

}  // namespace

TEST(MatchScenarioTest, FiveShotsReachTheFinishWindowAndTheScoreIsReportedOnce) {
  Game game;
  tournament_local::ScriptedTournamentClient client;
  tournament::MatchInfo info;
  info.gameParameters["level"] = "12";
  client.matchInfo = info;
  tournament::TournamentClient::SetCurrent(&client);
  game.world.LoadSceneNow("Game");

  const Played played = game.PlayFive();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_EQ(played.lines.size(), 5u);
  int booked = 0;
  for (size_t i = 0; i < played.lines.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& line = played.lines[i];
    EXPECT_FALSE(line.empty());
    const int points = game.referee()->FireInfo.at(i);
    if (points >= 1) {
      EXPECT_EQ(line, std::to_string(points));
      booked += points;
    } else {
      EXPECT_EQ(line, "MISS");
    }
  }
  EXPECT_EQ(booked, played.score);
  EXPECT_EQ(game.referee()->TotalScoreCounter->TargetText->text, std::to_string(played.score));
  EXPECT_EQ(client.CallCount("ReportFinalScore"), 0u) << "nothing reported before Submit";

  ASSERT_TRUE(game.Tap("Submit"));
  ASSERT_TRUE(game.Tap("Submit"));  // a second press reports nothing more
  EXPECT_EQ(client.CallCount("ReportFinalScore"), 1u);
  EXPECT_EQ(client.CallCount("ReportFinalScore " + std::to_string(played.score)), 1u);
  EXPECT_TRUE(game.runner.RunUntil([&] { return game.world.activeScene() == "EmptyRoom"; }, 60 * 8));
  tournament::TournamentClient::SetCurrent(nullptr);
}

TEST(MatchScenarioTest, TheSameSeedAndTouchesGiveTheSameMatch) {
  const Played first = PlayScripted(1234);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const Played second = PlayScripted(1234);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  EXPECT_EQ(first.score, second.score);
  EXPECT_EQ(first.lines, second.lines);
  EXPECT_EQ(first.draws, second.draws);
  // environment, rig, one factor per runtime, distance, first wind, and per shot recoil and wind
  EXPECT_GE(first.draws.size(), 10u);
}

TEST(MatchScenarioTest, QuittingMidMatchSubmitsTheCurrentScore) {
  Game game;
  tournament_local::ScriptedTournamentClient client;
  client.matchInfo = tournament::MatchInfo{};
  tournament::TournamentClient::SetCurrent(&client);
  game.world.LoadSceneNow("Game");
  ASSERT_TRUE(game.runner.RunUntil([&] { return game.referee() && game.referee()->GameStarted(); }, kMachineFrames));
  game.Shoot(0, 0);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const int score = game.referee()->Score();
  game.world.Quit();
  EXPECT_EQ(client.CallCount("SubmitScore " + std::to_string(score)), 1u);
  tournament::TournamentClient::SetCurrent(nullptr);
}

struct FlowScenarioTest : ::testing::Test {
  Game game;
  std::unique_ptr<tournament_local::LocalTournamentService> service;

  void SetUp() override {
    tournament_local::ServiceOptions options;
    options.seed = 99;  // the same matches on every run
    service = std::make_unique<tournament_local::LocalTournamentService>(game.world, options);
    tournament::TournamentClient::SetCurrent(service.get());
    game.world.LoadSceneNow("EmptyRoom");
    service->Launch(std::make_shared<ZobrixController>());
  }
  void TearDown() override {
    tournament::TournamentClient::SetCurrent(nullptr);
    service.reset();
  }
  bool InScene(const char* name, int frames = 600) {
    return game.runner.RunUntil([&] { return game.world.activeScene() == name; }, frames);
  }
};

TEST_F(FlowScenarioTest, LobbyMatchFinishSubmitEmptyRoomLobbyAndTheNextMatch) {
  for (int match = 0; match < 2; ++match) {
    SCOPED_TRACE(match);
    ASSERT_TRUE(service->screenTaken());
    service->EnterTournament(static_cast<size_t>(match));
    EXPECT_FALSE(service->screenTaken());
    ASSERT_TRUE(InScene("Game"));
    const Played played = game.PlayFive();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(game.Tap("Submit"));
    EXPECT_TRUE(service->screenTaken()) << "the lobby takes the screen when the score is reported";
    ASSERT_FALSE(service->RecentResults().empty());
    EXPECT_EQ(service->RecentResults().front().score, played.score);
    ASSERT_TRUE(InScene("EmptyRoom", 60 * 8));
  }
  EXPECT_EQ(service->RecentResults().size(), 2u);
}

TEST_F(FlowScenarioTest, ACardPressedWhileTheMatchHandsOverStillStartsTheNextMatch) {
  service->EnterTournament(0);
  ASSERT_TRUE(InScene("Game"));
  game.PlayFive();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(game.Tap("Submit"));
  // 5 s after the report the match asks for the empty room, which the scene loader loads 1 s
  // later: press a card inside that second, while the loader's change is under way (the match's
  // own request for "Game" is then dropped).
  ASSERT_TRUE(
      game.runner.RunUntil([&] { return LoadManager::Instance && LoadManager::Instance->syncSequenceRunning(); },
                           60 * 7));
  ASSERT_EQ(game.world.activeScene(), "Game");
  service->EnterTournament(1);
  ASSERT_TRUE(InScene("EmptyRoom", 120));
  ASSERT_TRUE(InScene("Game", 240)) << "the announced match starts from the empty room";
  EXPECT_TRUE(game.runner.RunUntil([&] { return game.referee() && game.referee()->GameStarted(); }, kMachineFrames));
}
